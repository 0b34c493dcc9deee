// Writing the tag to a stream: sizes, header, frames, padding and the CRC-32.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "tags/ID3v2Tag.h"

namespace qm::tags {
namespace {

void AppendBigEndian(TMemoryStream& out, uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                        static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  out.Write(b, 4);
}

void AppendSyncSafe(TMemoryStream& out, uint32_t value) {
  uint8_t b[4];
  IntToSyncSafe(value, b, 4);
  out.Write(b, 4);
}

// Unsynchronises the whole frame area. A last byte 0xFF gets a zero byte
// after it, so that it cannot form a false sync with the byte after the tag.
TMemoryStream UnsynchroniseFrameArea(TMemoryStream& frames) {
  TMemoryStream out;
  frames.Seek(0);
  // Memory streams hold all they are given: the copy cannot fall short.
  ApplyUnsynchronisationToStream(frames, out, frames.Size());
  if (out.Size() > 0 && out.View().back() == 0xFF) out.Write("", 1);
  return out;
}

}  // namespace

bool TID3v2Tag::FrameIsWritten(const TID3v2Frame& frame) const {
  return ValidFrameID(frame.ID) && frame.Stream.Size() > 0;
}

bool TID3v2Tag::HasUnwritableFrame() const {
  return std::any_of(Frames.begin(), Frames.end(), [](const auto& frame) {
    return !ValidFrameID(frame->ID) && frame->Stream.Size() > 0;
  });
}

bool TID3v2Tag::WholeTagUnsynchronised() const { return MajorVersion < 4 && Unsynchronised; }

std::span<const uint8_t> TID3v2Tag::WrittenBody(const TID3v2Frame& frame, TMemoryStream& scratch) const {
  if (!WholeTagUnsynchronised() || !frame.Unsynchronised) return frame.Stream.View();
  TMemoryStream body(frame.Stream.Bytes());
  scratch.Clear();
  RemoveUnsynchronisationFromStream(body, scratch, body.Size());
  return scratch.View();
}

uint32_t TID3v2Tag::FrameSizeFor(const TID3v2Frame& frame, size_t body_length) const {
  const auto length = static_cast<uint32_t>(body_length);
  const uint32_t extras = (frame.Encrypted ? 1 : 0) + (frame.GroupingIdentity ? 1 : 0);
  switch (MajorVersion) {
    case 2: return length;
    // Version 2.3 has no flag for a data length indicator of its own: the 4
    // bytes go with compression only, so that a reader finds them.
    case 3: return length + extras + (frame.Compressed ? 4 : 0);
    case 4: return length + extras + (frame.DataLengthIndicator ? 4 : 0);
    default: return 0;
  }
}

uint32_t TID3v2Tag::FullFrameSize(uint32_t FrameIndex) const {
  if (FrameIndex >= Frames.size()) return 0;
  TMemoryStream scratch;
  return FrameSizeFor(*Frames[FrameIndex], WrittenBody(*Frames[FrameIndex], scratch).size());
}

int64_t TID3v2Tag::CalculateTotalFramesSize() const {
  int64_t total = 0;
  for (const auto& frame : Frames) {
    if (ValidFrameID(frame->ID)) total += frame->Stream.Size();
  }
  return total;
}

int64_t TID3v2Tag::CalculateTagSize(int64_t PaddingSize) const {
  int64_t total = 10 + PaddingSize;
  if (MajorVersion != 3 && MajorVersion != 4) return total;
  // How much unsynchronising the whole tag adds depends on every byte.
  if (WholeTagUnsynchronised()) return total + EncodedFrames().Size();
  for (uint32_t i = 0; i < Frames.size(); ++i) {
    if (FrameIsWritten(*Frames[i])) total += 10 + FullFrameSize(i);
  }
  return total;
}

void TID3v2Tag::EncodeTagFlags() {
  Flags = (Unsynchronised ? 0x80 : 0) | (Experimental ? 0x20 : 0);
}

void TID3v2Tag::EncodeTagSize() {
  IntToSyncSafe(static_cast<uint32_t>(CalculateTagSize(PaddingSize) - 10), CodedSize.data(), 4);
}

bool TID3v2Tag::WriteTagHeader(TStream& stream) {
  const uint8_t header[10] = {'I', 'D', '3', MajorVersion, MinorVersion, Flags,
                              CodedSize[0], CodedSize[1], CodedSize[2], CodedSize[3]};
  return stream.Write(header, sizeof header);
}

TMemoryStream TID3v2Tag::EncodedFrames() const {
  TMemoryStream out;
  TMemoryStream scratch;
  for (const auto& written : Frames) {
    const TID3v2Frame& frame = *written;
    if (!FrameIsWritten(frame)) continue;
    const std::span<const uint8_t> body = WrittenBody(frame, scratch);
    const uint32_t size = FrameSizeFor(frame, body.size());
    out.Write(frame.ID.data(), 4);
    const uint16_t flags = MajorVersion == 3 ? frame.EncodedFlags3() : frame.EncodedFlags4();
    if (MajorVersion == 3) {
      AppendBigEndian(out, size);
    } else {
      AppendSyncSafe(out, size);
    }
    const uint8_t flag_bytes[2] = {static_cast<uint8_t>(flags >> 8), static_cast<uint8_t>(flags)};
    out.Write(flag_bytes, 2);
    if (MajorVersion == 3) {
      // The decompressed size of version 2.3 is a plain 32-bit number.
      if (frame.Compressed) AppendBigEndian(out, frame.DataLengthIndicatorValue);
      if (frame.Encrypted) out.Write(&frame.EncryptionMethod, 1);
      if (frame.GroupingIdentity) out.Write(&frame.GroupIdentifier, 1);
    } else {
      if (frame.GroupingIdentity) out.Write(&frame.GroupIdentifier, 1);
      if (frame.Encrypted) out.Write(&frame.EncryptionMethod, 1);
      if (frame.DataLengthIndicator) AppendSyncSafe(out, frame.DataLengthIndicatorValue);
    }
    out.Write(body.data(), body.size());
  }
  return WholeTagUnsynchronised() ? UnsynchroniseFrameArea(out) : out;
}

bool TID3v2Tag::WriteFrames(TStream& stream) {
  for (auto& frame : Frames) {
    if (!FrameIsWritten(*frame)) continue;
    if (MajorVersion == 3) {
      frame->EncodeFlags3();
    } else {
      frame->EncodeFlags4();
    }
  }
  // The frames are put together in memory and handed to the stream at once.
  const TMemoryStream out = EncodedFrames();
  return stream.Write(out.View().data(), out.View().size());
}

int32_t TID3v2Tag::SaveToStream(TStream& TagStream, int64_t PaddingSizeToWrite) {
  try {
    if (MajorVersion == 2) MajorVersion = 3;
    if (MajorVersion != 3 && MajorVersion != 4) return ID3v2Result::NotSupportedVersion;
    // A frame that holds data is never left out silently.
    if (HasUnwritableFrame()) return ID3v2Result::NotSupportedVersion;
    PaddingSizeToWrite = std::max<int64_t>(PaddingSizeToWrite, 0);
    if (CalculateTagSize(PaddingSizeToWrite) - 10 > kMaxTagBodySize) {
      return ID3v2Result::TagDoesNotFit;
    }
    PaddingSize = static_cast<uint32_t>(PaddingSizeToWrite);
    EncodeTagSize();
    EncodeTagFlags();
    if (!WriteTagHeader(TagStream) || !WriteFrames(TagStream) || !TagStream.WriteZeros(PaddingSize)) {
      return ID3v2Result::ErrorWritingFile;
    }
    return ID3v2Result::Success;
  } catch (...) {
    return ID3v2Result::UnknownError;
  }
}

uint32_t TID3v2Tag::CalculateTagCRC32() {
  const bool was_unsynchronised = Unsynchronised;
  if (was_unsynchronised) RemoveUnsynchronisationOnAllFrames();
  uint32_t crc = 0;
  try {
    TMemoryStream frames;
    if (WriteFrames(frames) && frames.Size() > 0) {
      const auto bytes = frames.View();
      crc = static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
    }
  } catch (...) {
    crc = 0;
  }
  if (was_unsynchronised) ApplyUnsynchronisationOnAllFrames();
  return crc;
}

}  // namespace qm::tags
