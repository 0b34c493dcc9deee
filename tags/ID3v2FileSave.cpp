// Saving the tag into a file, in an MPEG file's head or in the tag chunk of a
// container file. Whatever moment the process dies, the file holds the old or
// the new content whole: the change goes through SpliceFile, or, when the tag
// chunk must grow, through a replacement written beside the file.
#include <algorithm>
#include <system_error>

#include "tags/ContainerSave.h"
#include "tags/ID3v2Tag.h"

namespace qm::tags {
namespace {

// The whole size of a tag that starts at the stream's position (header and,
// in version 2.4, footer included), or 0 when none starts there. The position
// is kept.
int64_t ProbeExistingTag(TStream& stream) {
  const int64_t start = stream.Position();
  uint8_t header[10];
  const bool found = stream.ReadExact(header, 10) && header[0] == 'I' && header[1] == 'D' &&
                     header[2] == '3';
  stream.Seek(start);
  if (!found) return 0;
  const bool footer = header[3] == 4 && (header[5] & 0x10) != 0;
  return int64_t{SyncSafeToInt(header + 6, 4)} + (footer ? 20 : 10);
}

// The container kind of a file by its first 4 bytes; false for an MPEG (or unknown) file.
bool DetectContainer(TStream& stream, TContainer& kind) {
  char signature[4] = {};
  stream.Seek(0);
  const bool read = stream.ReadExact(signature, 4);
  stream.Seek(0);
  const std::string_view text(signature, 4);
  if (!read) return false;
  if (text == "RIFF") kind = TContainer::Riff;
  else if (text == "FORM") kind = TContainer::Aiff;
  else if (text == "RF64") kind = TContainer::Rf64;
  else return false;
  return true;
}

uint32_t FindTagChunk(TStream& stream, TContainer kind) {
  stream.Seek(4);
  switch (kind) {
    case TContainer::Riff: return FindRIFFID3Chunk(stream);
    case TContainer::Aiff: return FindAIFFID3Chunk(stream);
    case TContainer::Rf64: return FindRF64ID3Chunk(stream);
  }
  return 0;
}

// Whether no other open of this program holds the file.
bool CanOpenExclusively(const std::filesystem::path& path) {
  return TFileStream::Open(path, TFileAccess::ReadWrite, TFileShare::Exclusive) != nullptr;
}

int32_t ResultCode(TSaveResult result, bool created) {
  switch (result) {
    case TSaveResult::Saved: return ID3v2Result::Success;
    case TSaveResult::Locked: return ID3v2Result::FileLocked;
    case TSaveResult::CannotCreate: return created ? ID3v2Result::ErrorOpeningFile : ID3v2Result::ErrorWritingFile;
    case TSaveResult::WriteFailed: break;
  }
  return ID3v2Result::ErrorWritingFile;
}

}  // namespace

int32_t TID3v2Tag::SaveToFile(const std::filesystem::path& FileName) {
  try {
    if (FrameCount == 0) return ID3v2Result::TagIsEmpty;
    if (MajorVersion == 2) MajorVersion = 3;
    if (CalculateTotalFramesSize() == 0) return ID3v2Result::OnlyEmptyFrames;
    if (HasUnwritableFrame()) return ID3v2Result::NotSupportedVersion;
    std::error_code error;
    if (!std::filesystem::exists(FileName, error)) {
      // A new file holding only the tag appears whole under its name, or not at all.
      TMemoryStream nothing;
      return SaveToOpenFile({FileName, nothing, false, true});
    }
    const bool exclusive = CanOpenExclusively(FileName);
    auto file = TFileStream::Open(FileName, TFileAccess::ReadWrite, TFileShare::DenyWrite);
    if (!file) return ID3v2Result::ErrorOpeningFile;
    return SaveToOpenFile({FileName, *file, true, exclusive});
  } catch (...) {
    return ID3v2Result::UnknownError;
  }
}

int32_t TID3v2Tag::SaveToOpenFile(const TSaveTarget& target) {
  TStream& file = target.content;
  TContainer kind{};
  if (!DetectContainer(file, kind)) return SaveToMpegFile(target);
  const int64_t new_size = CalculateTagSize(0);
  // What SaveToStream would refuse is refused before the chunk list changes.
  if (MajorVersion != 3 && MajorVersion != 4) return ID3v2Result::NotSupportedVersion;
  const uint32_t chunk_size = FindTagChunk(file, kind);
  // A tag never reaches beyond its chunk, whatever its header claims. A tag chunk
  // that holds no readable tag is still the tag's place, as far as the file
  // reaches: a second tag chunk after it would never be read.
  const int64_t tag_start = file.Position();
  const int64_t probed = chunk_size != 0 ? ProbeExistingTag(file) : 0;
  const int64_t old_size =
      chunk_size == 0 ? 0
      : probed > 0    ? std::min<int64_t>(probed, chunk_size)
                      : std::min<int64_t>(chunk_size, file.Size() - tag_start);
  if (old_size >= new_size) return SaveTagAt(target, tag_start, old_size, old_size - new_size);
  if (CalculateTagSize(PaddingToWrite) - 10 > kMaxTagBodySize) return ID3v2Result::TagDoesNotFit;
  return SaveWithTagChunk(target, kind, new_size, old_size);
}

int32_t TID3v2Tag::SaveToMpegFile(const TSaveTarget& target) {
  const int64_t new_size = CalculateTagSize(0);
  // A tag never reaches beyond the file's end, whatever its header claims.
  const int64_t old_size = std::min(ProbeExistingTag(target.content), target.content.Size());
  const bool fits = old_size > 0 && old_size >= new_size;
  return SaveTagAt(target, 0, old_size, fits ? old_size - new_size : PaddingToWrite);
}

int32_t TID3v2Tag::SaveTagAt(const TSaveTarget& target, int64_t position, int64_t oldSize, int64_t padding) {
  TMemoryStream tag;
  if (const int32_t rc = SaveToStream(tag, padding); rc != ID3v2Result::Success) return rc;
  const bool created = !target.writable_in_place;
  return ResultCode(SpliceFile(target, position, position + oldSize, tag.View()), created);
}

int32_t TID3v2Tag::SaveWithTagChunk(const TSaveTarget& target, TContainer kind, int64_t newSize,
                                    int64_t oldSize) {
  int32_t rc = ID3v2Result::Success;
  const TSaveResult result = ReplaceFile(target, [&](TFileStream& output) {
    rc = oldSize > 0 ? GrowID3Chunk(target.content, output, kind, newSize, PaddingToWrite, oldSize)
                     : AddID3Chunk(target.content, output, kind, newSize, PaddingToWrite);
    if (rc == ID3v2Result::Success) rc = SaveToStream(output, PaddingToWrite);
    return rc == ID3v2Result::Success;
  });
  return rc != ID3v2Result::Success ? rc : ResultCode(result, false);
}

}  // namespace qm::tags
