/*
 * Converts between UTF-16 and Windows-1252, US-ASCII and UTF-8. The encoders walk the text by code
 * point through ForEachCodePoint and test whether the target can hold each one, with Cp1252Byte or
 * a plain range check. A character that does not fit falls back to BaseLetterOrQuestionMark, or to
 * a character reference in the HTML form variant. The UTF-8 decoder steps through bytes with
 * DecodeUtf8At and rebuilds UTF-16 with AppendUtf16, replacing bad input rather than failing.
 */
#include "common/TextCodec.h"

#include <array>
#include <cstdint>
#include <string>

namespace qm::text {
namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes Windows leaves undefined
// (81, 8D, 8F, 90, 9D) map to the C1 control of the same value, as Windows does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Base letter of U+00C0..U+017F; '?' where the character has none.
constexpr std::string_view kLatinBase =
    "AAAAAAACEEEEIIII"  // C0
    "DNOOOOO?OUUUUY?s"  // D0
    "aaaaaaaceeeeiiii"  // E0
    "dnooooo?ouuuuy?y"  // F0
    "AaAaAaCcCcCcCcDd"  // 100
    "DdEeEeEeEeEeGgGg"  // 110
    "GgGgHhHhIiIiIiIi"  // 120
    "Ii??JjKkkLlLlLlL"  // 130
    "lLlNnNnNnnNnOoOo"  // 140
    "Oo??RrRrRrSsSsSs"  // 150
    "SsTtTtTtUuUuUuUu"  // 160
    "UuUuWwYyYZzZzZzs";  // 170

// The table holds 192 letters, one per code point from U+00C0 to U+017F, indexed by the offset
// from U+00C0.
char BaseLetterOrQuestionMark(char32_t c) {
  if (c >= 0xC0 && c <= 0x17F) return kLatinBase[c - 0xC0];
  return '?';
}

// Walks UTF-16 text by code point; a lone surrogate is returned as itself.
template <typename Fn>
void ForEachCodePoint(std::u16string_view text, Fn&& fn) {
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // A high surrogate followed by a low one is combined: U+D83D U+DE00 gives 0x10000 + (0x3D <<
      // 10) + 0x200 = U+1F600. Any other surrogate is passed on alone.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    fn(c);
  }
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The Windows-1252 byte of a character; -1 when the code page has none for it.
int Cp1252Byte(char32_t c) {
  // ASCII and U+00A0..U+00FF share their byte value; any other character gets a byte only through
  // the table.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  // Linear search of the 32 entries; the index k gives the byte 0x80 + k.
  for (size_t k = 0; k < kCp1252High.size(); ++k) {
    if (kCp1252High[k] == c) return static_cast<int>(0x80 + k);
  }
  return -1;
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // Inverse of the pairing in ForEachCodePoint: U+1F600 becomes 0xD83D, 0xDE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// Decodes the UTF-8 sequence starting at bytes[i] into `out`; `skip` receives the
// bytes it used. False when the bytes there are ill-formed: then `skip` covers the
// maximal ill-formed prefix, which one U+FFFD replaces.
bool DecodeUtf8At(std::string_view bytes, size_t i, char32_t& out, size_t& skip) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
  const uint8_t lead = b(i);
  size_t len;
  char32_t c;
  // lo and hi narrow only the second byte. They reject overlong forms (after E0 and F0), encoded
  // surrogates (after ED) and values above U+10FFFF (after F4).
  uint8_t lo = 0x80, hi = 0xBF;
  if (lead < 0x80) {
    out = lead;
    skip = 1;
    return true;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3, c = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4, c = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    // C0, C1, F5..FF and stray continuation bytes cannot start a sequence.
    skip = 1;
    return false;
  }
  for (size_t k = 1; k < len; ++k) {
    const uint8_t lower = k == 1 ? lo : 0x80, upper = k == 1 ? hi : 0xBF;
    // A short or wrong continuation stops at byte k, so skip covers only the valid prefix. E0 80
    // gives one U+FFFD for E0, then another for the lone 80; E2 82 41 gives one U+FFFD, then "A".
    if (i + k >= bytes.size() || b(i + k) < lower || b(i + k) > upper) {
      skip = k;
      return false;
    }
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  out = c;
  skip = len;
  return true;
}

}  // namespace

std::u16string DecodeWindows1252(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    // Bytes below 0x80 and from 0xA0 map to the same code point; 0x80..0x9F go through the table.
    out.push_back(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char16_t{b});
  }
  return out;
}

std::string EncodeWindows1252(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t c) {
    const int byte = Cp1252Byte(c);
    out.push_back(byte >= 0 ? static_cast<char>(byte) : BaseLetterOrQuestionMark(c));
  });
  return out;
}

std::string EncodeWindows1252WithReferences(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t c) {
    const int byte = Cp1252Byte(c);
    if (byte >= 0) {
      out.push_back(static_cast<char>(byte));
    } else {
      // A lone surrogate is no character: it stands as U+FFFD, the replacement character.
      out += "&#" + std::to_string(IsSurrogate(c) ? char32_t{0xFFFD} : c) + ";";
    }
  });
  return out;
}

bool FitsWindows1252(std::u16string_view text) {
  bool fits = true;
  // The walk goes on after a miss, but the answer stays false.
  ForEachCodePoint(text, [&](char32_t c) { fits = fits && Cp1252Byte(c) >= 0; });
  return fits;
}

std::u16string DecodeUsAscii(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    out.push_back(b < 0x80 ? char16_t{b} : u'?');
  }
  return out;
}

std::string EncodeUsAscii(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t c) {
    // C1 controls and every other non-ASCII character fall to the base letter or "?".
    out.push_back(c < 0x80 ? static_cast<char>(c) : BaseLetterOrQuestionMark(c));
  });
  return out;
}

std::u16string DecodeUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    char32_t c = 0;
    size_t skip = 1;
    // skip starts at 1, but DecodeUtf8At sets it on every path, so i always advances by at least
    // one byte.
    if (!DecodeUtf8At(bytes, i, c, skip)) c = 0xFFFD;
    AppendUtf16(out, c);
    i += skip;
  }
  return out;
}

std::string EncodeUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t c) {
    // Lone surrogates become U+FFFD, so the output is well-formed UTF-8.
    if (IsSurrogate(c)) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // Two bytes cover up to U+07FF: U+00E9 gives 0xC0|0x03 and 0x80|0x29, that is C3 A9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  });
  return out;
}

}  // namespace qm::text
