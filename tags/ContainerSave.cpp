#include "tags/ContainerSave.h"

#include <algorithm>

#include "tags/ID3v2Tag.h"

namespace qm::tags {
namespace {

constexpr uint32_t kSizeIn64Bits = 0xFFFFFFFF;
constexpr int64_t kRf64SizeOffset = 20;  // the 64-bit RIFF size inside "ds64"

struct TForm {
  TContainer kind;
  bool size_in_ds64 = false;  // RF64 whose 32-bit size field is 0xFFFFFFFF
  uint64_t size = 0;          // the form size: 32-bit field or the 64-bit size of ds64
  uint64_t ds64_data_size = 0;
};

bool BigEndian(TContainer kind) { return kind == TContainer::Aiff; }

// Reads the form size and type; the stream then stands at the first chunk.
int32_t ReadForm(TStream& stream, TForm& form) {
  uint32_t size32 = 0;
  if (!stream.Seek(4) || !ReadUInt32(stream, size32, BigEndian(form.kind))) {
    return ID3v2Result::UnknownError;
  }
  form.size = size32;
  form.size_in_ds64 = form.kind == TContainer::Rf64 && size32 == kSizeIn64Bits;
  if (!ReadFormType(stream, form.kind)) {
    return form.size_in_ds64 ? ID3v2Result::NotSupportedFormat : ID3v2Result::UnknownError;
  }
  if (!form.size_in_ds64) return ID3v2Result::Success;
  TChunkHeader ds64;
  if (!ReadChunkHeader(stream, ds64, form.kind) || ds64.Id() != "ds64" ||
      !ReadDs64(stream, ds64, form.size, form.ds64_data_size)) {
    return ID3v2Result::UnknownError;
  }
  stream.Seek(12);
  return ID3v2Result::Success;
}

int32_t CheckFormSize(const TForm& form, uint64_t new_size) {
  return !form.size_in_ds64 && new_size > 0xFFFFFFFF ? ID3v2Result::TagDoesNotFit
                                                     : ID3v2Result::Success;
}

bool WriteFormSize(TStream& stream, const TForm& form, uint64_t new_size) {
  if (form.size_in_ds64) return stream.Seek(kRf64SizeOffset) && WriteUInt64LE(stream, new_size);
  return stream.Seek(4) && WriteUInt32(stream, static_cast<uint32_t>(new_size), BigEndian(form.kind));
}

// Walks the chunks from the stream's position while a chunk header fits before
// `limit` and the file's end. With `find_tag`, stops after the header of the
// first tag chunk that is not empty and returns true; otherwise the stream
// ends at the offset after the last chunk.
bool WalkChunks(TStream& stream, TForm& form, int64_t limit, bool find_tag, TChunkHeader& header) {
  while (stream.Position() + 8 < limit && stream.Position() + 8 < stream.Size()) {
    if (!ReadChunkHeader(stream, header, form.kind)) return false;
    const int64_t data_start = stream.Position();
    if (find_tag && IsTagChunkId(header.Id(), form.kind) && header.size != 0) return true;
    if (form.kind == TContainer::Rf64 && header.Id() == "ds64") {
      // A ds64 chunk too short for its sizes, or cut off, gives none; either
      // way the walk goes on after the chunk's claimed end, never from inside it.
      uint64_t riff_size = 0;
      ReadDs64(stream, header, riff_size, form.ds64_data_size);
    }
    stream.Seek(ChunkEnd(data_start, header, form.kind, form.ds64_data_size));
  }
  return false;
}

uint64_t EvenSize(uint64_t size) { return size + (size & 1); }

// Writes to `output` the source with a zero-filled tag chunk added after its
// last chunk.
int32_t AddChunk(TStream& source, TStream& output, TForm& form, int64_t new_size, int64_t padding) {
  const uint64_t chunk_size = EvenSize(static_cast<uint64_t>(new_size + padding));
  TChunkHeader unused;
  WalkChunks(source, form, static_cast<int64_t>(std::min<uint64_t>(form.size, INT64_MAX)), false, unused);
  int64_t end = source.Position();
  // A last chunk of odd size whose pad byte is missing ends the file; a chunk
  // that claims more than the file holds leaves no safe place for the tag.
  if (end == source.Size() + 1) end = source.Size();
  if (end > source.Size()) return ID3v2Result::UnknownError;
  const uint64_t pad = static_cast<uint64_t>(end & 1);
  const uint64_t new_form_size = EvenSize(form.size + pad + 8 + chunk_size);
  if (const int32_t rc = CheckFormSize(form, new_form_size); rc != 0) return rc;

  const std::string_view id = TagChunkId(form.kind);
  if (!source.Seek(0) || !output.CopyFrom(source, end) || !output.WriteZeros(static_cast<int64_t>(pad)) ||
      !output.Write(id.data(), 4) ||
      !WriteUInt32(output, static_cast<uint32_t>(chunk_size), BigEndian(form.kind))) {
    return ID3v2Result::ErrorWritingFile;
  }
  const int64_t data_start = output.Position();
  if (!output.WriteZeros(static_cast<int64_t>(chunk_size)) || !output.CopyFrom(source, source.Size() - end) ||
      !WriteFormSize(output, form, new_form_size) || !output.Seek(data_start)) {
    return ID3v2Result::ErrorWritingFile;
  }
  return ID3v2Result::Success;
}

// Writes to `output` the source with its tag chunk enlarged and zero-filled.
int32_t GrowChunk(TStream& source, TStream& output, TForm& form, int64_t new_size, int64_t padding,
                  int64_t old_size) {
  TChunkHeader chunk;
  if (!WalkChunks(source, form, source.Size(), true, chunk)) {
    return ID3v2Result::UnknownError;
  }
  const int64_t size_field = source.Position() - 4;
  const uint64_t old_total = EvenSize(chunk.size);
  const uint64_t chunk_size = EvenSize(chunk.size + static_cast<uint64_t>(new_size + padding - old_size));
  const uint64_t new_form_size = EvenSize(form.size + chunk_size - old_total);
  if (const int32_t rc = CheckFormSize(form, new_form_size); rc != 0) return rc;
  if (chunk_size > UINT32_MAX) return ID3v2Result::TagDoesNotFit;

  const int64_t tail = std::min(size_field + 4 + static_cast<int64_t>(old_total), source.Size());
  if (!source.Seek(0) || !output.CopyFrom(source, size_field) ||
      !WriteUInt32(output, static_cast<uint32_t>(chunk_size), BigEndian(form.kind)) ||
      !output.WriteZeros(static_cast<int64_t>(chunk_size)) || !source.Seek(tail) ||
      !output.CopyFrom(source, source.Size() - tail) || !WriteFormSize(output, form, new_form_size) ||
      !output.Seek(size_field + 4)) {
    return ID3v2Result::ErrorWritingFile;
  }
  return ID3v2Result::Success;
}

}  // namespace

int32_t AddID3Chunk(TStream& source, TStream& output, TContainer kind, int64_t new_size, int64_t padding) {
  try {
    TForm form{kind};
    if (const int32_t rc = ReadForm(source, form); rc != 0) return rc;
    return AddChunk(source, output, form, new_size, padding);
  } catch (...) {
    return ID3v2Result::UnknownError;
  }
}

int32_t GrowID3Chunk(TStream& source, TStream& output, TContainer kind, int64_t new_size, int64_t padding,
                     int64_t old_size) {
  try {
    TForm form{kind};
    if (const int32_t rc = ReadForm(source, form); rc != 0) return rc;
    return GrowChunk(source, output, form, new_size, padding, old_size);
  } catch (...) {
    return ID3v2Result::UnknownError;
  }
}

}  // namespace qm::tags
