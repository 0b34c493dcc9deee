// One ID3v2 frame: flags, zlib compression and unsynchronisation of its body;
// and the two extended headers.
#include <zlib.h>

#include <new>

#include "tags/ID3v2Tag.h"

namespace qm::tags {
namespace {

// Largest body that decompression produces: the largest frame the format can state.
constexpr size_t kMaxInflatedSize = kMaxTagBodySize;

// Bits are counted from the least significant one, which is bit 0.
bool Bit(uint16_t flags, int bit) { return (flags >> bit) & 1; }
uint16_t BitIf(bool on, int bit) { return on ? static_cast<uint16_t>(1u << bit) : 0; }

// Replaces `body` by `transform` applied to all of it.
template <typename Transform>
bool TransformBody(TMemoryStream& body, Transform transform) {
  // The result is built apart from the body, so a failed transform leaves the old bytes in place.
  // The callers change their flag only on success.
  TMemoryStream result;
  body.Seek(0);
  if (!transform(body, result, body.Size())) return false;
  // The body is rewound so that later reads start at its first byte.
  body = std::move(result);
  body.Seek(0);
  return true;
}

bool Inflate(std::span<const uint8_t> in, std::vector<uint8_t>& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  // Ends the zlib stream however this function is left.
  struct TInflateEnd {
    z_stream& z;
    ~TInflateEnd() { inflateEnd(&z); }
  } end{z};
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  // The first buffer holds four times the input, at least 1024 bytes and at most the cap. For
  // example, 1000 input bytes start at 4000, then grow to 8000, 16000 and so on as the buffer
  // fills.
  out.resize(std::min<size_t>(std::max<size_t>(in.size() * 4, 1024), kMaxInflatedSize));
  int rc = Z_OK;
  while (rc == Z_OK) {
    if (z.total_out == out.size()) {
      // Output that would pass the cap stops the loop while rc is still Z_OK, so the body is
      // refused.
      if (out.size() == kMaxInflatedSize) break;
      out.resize(std::min(out.size() * 2, kMaxInflatedSize));
    }
    z.next_out = out.data() + z.total_out;
    z.avail_out = static_cast<uInt>(out.size() - z.total_out);
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // the data ends early
    // Any other Z_BUF_ERROR means there is no room left for output; the loop goes on and the
    // buffer grows. Errors such as Z_DATA_ERROR end the loop with a failure.
    if (rc == Z_BUF_ERROR) rc = Z_OK;
  }
  // The buffer is cut to what was produced, even on failure; DeCompress then throws it away.
  out.resize(z.total_out);
  return rc == Z_STREAM_END;
}

}  // namespace

// DataLengthIndicatorValue is not reset here.
void TID3v2Frame::Clear() {
  ID = {};
  Size = 0;
  Flags = 0;
  TagAlterPreservation = FileAlterPreservation = ReadOnly = false;
  Compressed = Encrypted = GroupingIdentity = Unsynchronised = DataLengthIndicator = false;
  GroupIdentifier = EncryptionMethod = 0;
  Stream.Clear();
}

// In the 2.3 layout, the status bits are 15 to 13 and the format bits are 7 to 5. Unsynchronised
// and DataLengthIndicator are not touched.
void TID3v2Frame::DecodeFlags3() {
  TagAlterPreservation = Bit(Flags, 15);
  FileAlterPreservation = Bit(Flags, 14);
  ReadOnly = Bit(Flags, 13);
  Compressed = Bit(Flags, 7);
  Encrypted = Bit(Flags, 6);
  GroupingIdentity = Bit(Flags, 5);
}

void TID3v2Frame::DecodeFlags4() {
  TagAlterPreservation = Bit(Flags, 14);
  FileAlterPreservation = Bit(Flags, 13);
  ReadOnly = Bit(Flags, 12);
  GroupingIdentity = Bit(Flags, 6);
  Compressed = Bit(Flags, 3);
  Encrypted = Bit(Flags, 2);
  // This only ever sets the flag, so a value that is already true stays true when bit 1 is clear.
  if (Bit(Flags, 1)) Unsynchronised = true;
  DataLengthIndicator = Bit(Flags, 0);
}

// The inverse of DecodeFlags3; Unsynchronised and DataLengthIndicator have no bit in this layout.
uint16_t TID3v2Frame::EncodedFlags3() const {
  return BitIf(TagAlterPreservation, 15) | BitIf(FileAlterPreservation, 14) | BitIf(ReadOnly, 13) |
         BitIf(Compressed, 7) | BitIf(Encrypted, 6) | BitIf(GroupingIdentity, 5);
}

uint16_t TID3v2Frame::EncodedFlags4() const {
  return BitIf(TagAlterPreservation, 14) | BitIf(FileAlterPreservation, 13) | BitIf(ReadOnly, 12) |
         BitIf(GroupingIdentity, 6) | BitIf(Compressed, 3) | BitIf(Encrypted, 2) |
         BitIf(Unsynchronised, 1) | BitIf(DataLengthIndicator, 0);
}

void TID3v2Frame::EncodeFlags3() { Flags = EncodedFlags3(); }

void TID3v2Frame::EncodeFlags4() { Flags = EncodedFlags4(); }

bool TID3v2Frame::Compress() {
  const auto body = Stream.View();
  // An empty body is refused and left as it is.
  if (body.empty()) return false;
  // compressBound gives the worst-case output size, so one call to compress2 is always enough.
  uLongf length = compressBound(static_cast<uLong>(body.size()));
  std::vector<uint8_t> packed(length);
  if (compress2(packed.data(), &length, body.data(), static_cast<uLong>(body.size()),
                Z_BEST_COMPRESSION) != Z_OK ||
      length == 0) {
    return false;
  }
  packed.resize(length);
  // The size before compression is kept so the data length indicator can state it.
  DataLengthIndicatorValue = static_cast<uint32_t>(body.size());
  Stream.Assign(std::move(packed));
  Compressed = true;
  DataLengthIndicator = true;
  return true;
}

bool TID3v2Frame::DeCompress() {
  // A body of 4 bytes or fewer is refused and left unchanged.
  if (Stream.Size() <= 4) return false;
  std::vector<uint8_t> unpacked;
  try {
    if (!Inflate(Stream.View(), unpacked)) return false;
  } catch (const std::bad_alloc&) {
    // The output size comes from the file: what memory cannot hold is refused.
    return false;
  }
  Stream.Assign(std::move(unpacked));
  Compressed = false;
  DataLengthIndicator = false;
  return true;
}

bool TID3v2Frame::RemoveUnsynchronisation() {
  // A failed transform keeps both the body and the Unsynchronised flag.
  if (!TransformBody(Stream, RemoveUnsynchronisationFromStream)) return false;
  Unsynchronised = false;
  return true;
}

bool TID3v2Frame::ApplyUnsynchronisation() {
  if (!TransformBody(Stream, ApplyUnsynchronisationToStream)) return false;
  Unsynchronised = true;
  return true;
}

bool TID3v2Frame::Assign(TID3v2Frame* source) {
  // The frame is cleared first, so a null source leaves a cleared frame and a false result.
  Clear();
  if (source == nullptr) return false;
  ID = source->ID;
  Size = source->Size;
  Flags = source->Flags;
  TagAlterPreservation = source->TagAlterPreservation;
  FileAlterPreservation = source->FileAlterPreservation;
  ReadOnly = source->ReadOnly;
  Compressed = source->Compressed;
  Encrypted = source->Encrypted;
  GroupingIdentity = source->GroupingIdentity;
  Unsynchronised = source->Unsynchronised;
  DataLengthIndicator = source->DataLengthIndicator;
  GroupIdentifier = source->GroupIdentifier;
  EncryptionMethod = source->EncryptionMethod;
  DataLengthIndicatorValue = source->DataLengthIndicatorValue;
  Stream.Assign(source->Stream.Bytes());
  // After the bytes are copied, the source's body position is reset to its start.
  source->Stream.Seek(0);
  return true;
}

void TID3v2ExtendedHeader3::DecodeExtendedHeaderSize() { Size = SyncSafeToInt(CodedSize.data(), 4); }

void TID3v2ExtendedHeader3::DecodeExtendedHeaderFlags() {
  // Swaps the two bytes of Flags before testing bit 15; a second call would swap them back, so
  // this must be called exactly once per read.
  Flags = static_cast<uint16_t>((Flags >> 8) | (Flags << 8));
  CRCPresent = Bit(Flags, 15);
}

void TID3v2ExtendedHeader4::DecodeExtendedHeaderSize() { Size = SyncSafeToInt(CodedSize.data(), 4); }

void TID3v2ExtendedHeader4::DecodeExtendedHeaderFlags() {
  TagIsAnUpdate = Bit(Flags, 6);
  CRCPresent = Bit(Flags, 5);
  TagRestrictions = Bit(Flags, 4);
}

void TID3v2ExtendedHeader4::CalculateExtendedFlagsDataSize() {
  // Must follow DecodeExtendedHeaderFlags. For example, with CRC and restrictions set, the result
  // is 6 + 2 = 8.
  ExtendedFlagsDataSize = (TagIsAnUpdate ? 1 : 0) + (CRCPresent ? 6 : 0) + (TagRestrictions ? 2 : 0);
}

}  // namespace qm::tags
