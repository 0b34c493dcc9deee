/*
 * Checks and normalises the text values sheets carry: CD-Text fields, ISRC codes and catalogue
 * numbers.
 */
#include "platform/audio/image/SheetText.h"

#include "common/TextCodec.h"

namespace qm::audio {
namespace {

constexpr size_t kMaxFieldBytes = 1024;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char UpperAlnum(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || IsDigit(c)) return c;
  return '\0';
}

}  // namespace

std::string CdTextField(std::string_view bytes) {
  std::string utf8 = text::EncodeUtf8(text::DecodeUtf8(bytes));
  // When decoding and re-encoding as UTF-8 does not give back the same bytes, the bytes are
  // decoded as Windows-1252 instead.
  if (utf8 != bytes) utf8 = text::EncodeUtf8(text::DecodeWindows1252(bytes));
  if (utf8.size() > kMaxFieldBytes) {
    size_t cut = kMaxFieldBytes;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
    utf8.resize(cut);
  }
  return utf8;
}

std::optional<std::string> IsrcCode(std::string_view text) {
  if (text.size() != 12) return std::nullopt;
  std::string code;
  for (size_t i = 0; i < text.size(); ++i) {
    // The first five characters are letters or digits, upper-cased, and the last seven are digits:
    // abcde1234567 gives ABCDE1234567.
    const char c = i < 5 ? UpperAlnum(text[i]) : (IsDigit(text[i]) ? text[i] : '\0');
    if (c == '\0') return std::nullopt;
    code.push_back(c);
  }
  return code;
}

bool IsCatalogNumber(std::string_view text) {
  if (text.size() != 13) return false;
  for (const char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

}  // namespace qm::audio
