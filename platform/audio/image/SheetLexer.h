// The words of CUE sheets and cdrdao TOC files, with the line each comes from.
// A CUE sheet is read line by line: a keyword, then its arguments. A TOC file is a
// stream of tokens: words, strings, braces, colons and commas, "//" comments skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::audio {

// "mm:ss:ff" (minutes up to 99, 75 frames a second) in frames; nothing when malformed.
std::optional<int64_t> MsfFrames(std::string_view text);
// A decimal number of at most 12 digits; nothing when malformed.
std::optional<int64_t> DecimalNumber(std::string_view text);

struct SheetLine {
  int number = 0;
  std::string keyword;           // upper case
  std::vector<std::string> args;  // a quoted argument is one word, without its quotes
  std::string_view rest;         // the line after the keyword, trimmed
};

// The non-blank lines of a CUE sheet; a leading UTF-8 byte order mark is skipped.
// Throws SheetError on an unterminated quote.
std::vector<SheetLine> CueLines(std::string_view text);

struct TocToken {
  enum class Kind { kWord, kString, kPunct };
  Kind kind = Kind::kWord;
  std::string text;  // a string's content with its escapes resolved
  int line = 0;
};

// Throws SheetError on an unterminated string or a character no token starts with.
std::vector<TocToken> TocTokens(std::string_view text);

}  // namespace qm::audio
