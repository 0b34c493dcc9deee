/*
 * Decodes and builds the bodies of ID3v2 frames. TBodyReader moves a cursor over a frame body,
 * each read advancing it and none going past the end; its text reads pick a decoding from the
 * frame's encoding byte and, for 8-bit text, from TEightBit. TBodyWriter appends bytes and returns
 * itself so that calls chain, and Result gives the bytes. The free functions convert between 8-bit
 * and UTF-16 text and build bodies of an encoding byte, a description, a zero terminator and a
 * value.
 */
#include "tags/FrameBody.h"

#include "common/TextCodec.h"

namespace qm::tags {

std::u16string DecodeLatin1(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  // The cast to uint8_t keeps bytes of 0x80 and above from sign extension: 0xE9 becomes U+00E9.
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<uint8_t>(bytes[i]);
  return out;
}

std::u16string DecodeEightBit(std::string_view bytes, TEightBit kind) {
  switch (kind) {
    case TEightBit::Latin1: return DecodeLatin1(bytes);
    case TEightBit::Windows1252: return qm::text::DecodeWindows1252(bytes);
    case TEightBit::UsAscii: return qm::text::DecodeUsAscii(bytes);
  }
  return {};
}

std::string LowBytes(std::u16string_view text) {
  std::string out(text.size(), '\0');
  // Only the low 8 bits survive: U+20AC becomes 0xAC, so this undoes DecodeLatin1 only for text
  // below U+0100.
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i] & 0xFF);
  return out;
}

std::u16string UpperAsciiLetters(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    // Only ASCII a to z change; 32 is the distance from 'a' to 'A'.
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  }
  return out;
}

std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // CR LF counts as one break, while a lone CR or LF each end a line: "a\r\nb\n\nc" gives "a",
    // "b", "" and "c".
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // A break at the very end adds no empty last line, and empty text gives no lines.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<uint8_t> DescribedLowBytesBody(std::u16string_view description, std::u16string_view value) {
  // Unlike DescribedUtf8Body, no zero byte follows the value.
  return std::move(TBodyWriter().Byte(kLatin).Bytes(LowBytes(description)).Byte(0).Bytes(LowBytes(value)).Result());
}

std::vector<uint8_t> DescribedUtf8Body(std::u16string_view description, std::u16string_view value) {
  return std::move(TBodyWriter()
                       .Byte(kUtf8)
                       .Bytes(qm::text::EncodeUtf8(description))
                       .Byte(0)
                       .Bytes(qm::text::EncodeUtf8(value))
                       .Byte(0)
                       .Result());
}

// Returns -1 at the end so that callers can tell it apart from a zero byte.
int TBodyReader::Byte() { return AtEnd() ? -1 : body_[pos_++]; }

std::string_view TBodyReader::Bytes(size_t count) {
  // The count is clamped to what remains, and the view points into the body's own bytes.
  const size_t n = count < Remaining() ? count : Remaining();
  std::string_view out(reinterpret_cast<const char*>(body_.data()) + pos_, n);
  pos_ += n;
  return out;
}

std::string_view TBodyReader::ToZeroByte() {
  const size_t start = pos_;
  while (pos_ < body_.size() && body_[pos_] != 0) ++pos_;
  std::string_view out(reinterpret_cast<const char*>(body_.data()) + start, pos_ - start);
  // The terminator is consumed but not returned; without one the rest of the body is returned.
  if (pos_ < body_.size()) ++pos_;
  return out;
}

std::u16string TBodyReader::ToZeroUnit(bool big_endian) {
  std::u16string out;
  while (Remaining() >= 2) {
    const uint8_t a = body_[pos_], b = body_[pos_ + 1];
    pos_ += 2;
    const char16_t unit = big_endian ? static_cast<char16_t>(a << 8 | b)
                                     : static_cast<char16_t>(b << 8 | a);
    if (unit == 0) return out;
    out.push_back(unit);
  }
  // An odd trailing byte is skipped so that the reader ends at the body's end.
  pos_ = body_.size();
  return out;
}

bool TBodyReader::AtByteOrderMark() const {
  if (Remaining() < 2) return false;
  const uint8_t a = body_[pos_], b = body_[pos_ + 1];
  return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF);
}

bool TBodyReader::ByteOrderMark(bool& big_endian) {
  if (!AtByteOrderMark()) return false;
  // FE FF marks big-endian text, FF FE little-endian.
  big_endian = body_[pos_] == 0xFE;
  pos_ += 2;
  return true;
}

bool TBodyReader::SkipToByteOrderMark() {
  while (!AtEnd() && !AtByteOrderMark()) ++pos_;
  return !AtEnd();
}

std::u16string TBodyReader::TerminatedText(uint8_t encoding, TEightBit eight_bit) {
  switch (encoding) {
    case kLatin: return DecodeEightBit(ToZeroByte(), eight_bit);
    case kUtf16: {
      bool big_endian = false;
      if (ByteOrderMark(big_endian)) return ToZeroUnit(big_endian);
      std::u16string text = ToZeroUnit(false);
      if (!text.empty()) text.erase(0, 1);
      return text;
    }
    case kUtf16BE: return ToZeroUnit(true);
    case kUtf8: return qm::text::DecodeUtf8(ToZeroByte());
    default: return {};
  }
}

std::u16string TBodyReader::TextToEnd(uint8_t encoding, TEightBit eight_bit) {
  if (encoding == kLatin || encoding == kUtf8) {
    const std::string_view rest = Rest();
    std::string bytes;
    for (char c : rest) {
      // Each zero byte between strings becomes a CR LF line break.
      if (c == 0) bytes += "\r\n";
      else bytes.push_back(c);
    }
    // One trailing terminator adds no break: "a\0b\0" gives "a\r\nb".
    if (!rest.empty() && rest.back() == 0) bytes.resize(bytes.size() - 2);
    return encoding == kUtf8 ? qm::text::DecodeUtf8(bytes) : DecodeEightBit(bytes, eight_bit);
  }
  if (encoding == kUtf16) return UnitsToEnd(false, true);
  if (encoding == kUtf16BE) return UnitsToEnd(true, false);
  return {};
}

std::u16string TBodyReader::UnitsToEnd(bool big_endian, bool marks_open_strings) {
  std::u16string text;
  bool last_was_terminator = false;
  bool string_starts = true;
  while (Remaining() >= 2) {
    // Each string, the first and each one after a terminator, may open with its own mark, which
    // sets the byte order from there on; without a mark the order stays as it was.
    if (string_starts && marks_open_strings) ByteOrderMark(big_endian);
    if (Remaining() < 2) break;
    const uint8_t a = body_[pos_], b = body_[pos_ + 1];
    pos_ += 2;
    const auto unit = static_cast<char16_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
    last_was_terminator = unit == 0;
    string_starts = unit == 0;
    if (unit == 0) text += u"\r\n";
    else text.push_back(unit);
  }
  pos_ = body_.size();
  // A final terminator's CR LF is dropped, as in the 8-bit case.
  if (last_was_terminator) text.resize(text.size() - 2);
  return text;
}

TBodyWriter& TBodyWriter::Byte(uint8_t b) {
  bytes_.push_back(b);
  return *this;
}

TBodyWriter& TBodyWriter::Bytes(std::string_view bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

TBodyWriter& TBodyWriter::Bytes(std::span<const uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

TBodyWriter& TBodyWriter::Zeros(size_t count) {
  bytes_.insert(bytes_.end(), count, 0);
  return *this;
}

TBodyWriter& TBodyWriter::Utf16WithBom(std::u16string_view text) {
  // FF FE is the little-endian mark, matching Utf16, which writes the low byte first.
  return Byte(0xFF).Byte(0xFE).Utf16(text);
}

TBodyWriter& TBodyWriter::Utf16(std::u16string_view text) {
  // 'A' (U+0041) is written as 41 00.
  for (char16_t unit : text) Byte(static_cast<uint8_t>(unit & 0xFF)).Byte(static_cast<uint8_t>(unit >> 8));
  return *this;
}

}  // namespace qm::tags
