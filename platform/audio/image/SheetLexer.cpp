/*
 * Splits sheet text into units the parsers read. CueLines cuts the text into lines, upper-cases
 * each keyword and splits the rest with LineWords. TocTokens scans the whole text as one stream,
 * tags each token with its line and reads quoted strings with TocString. DecimalNumber and
 * MsfFrames turn parsed words into numbers.
 */
#include "platform/audio/image/SheetLexer.h"

#include "common/TextRules.h"
#include "platform/audio/image/SheetError.h"

namespace qm::audio {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string> LineWords(std::string_view text, int line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
    } else if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) throw SheetError(line, "unterminated quote");
      words.emplace_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      size_t end = i;
      while (end < text.size() && !IsBlank(text[end])) ++end;
      words.emplace_back(text.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '#' || c == '.' || c == '-' || c == '+' || c == ':';
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The string whose opening quote is at `i`; `i` ends after its closing quote.
std::string TocString(std::string_view text, size_t& i, int line) {
  std::string out;
  for (++i; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      ++i;
      return out;
    }
    // A string may not run over a line; a newline makes it unterminated.
    if (c == '\n') break;
    // A backslash that is the last character of the text is kept as it is.
    if (c != '\\' || i + 1 >= text.size()) {
      out.push_back(c);
      continue;
    }
    // "\ooo" is a byte in octal, any other escaped character stands for itself.
    size_t digits = 0;
    unsigned value = 0;
    // Up to three octal digits are taken: \0123 gives the byte 10 (1*8 + 2) followed by the
    // character 3. The & 0xFF keeps three-digit values above 0377 to one byte.
    while (digits < 3 && i + 1 + digits < text.size() && IsOctal(text[i + 1 + digits])) {
      value = value * 8 + static_cast<unsigned>(text[i + 1 + digits] - '0');
      ++digits;
    }
    if (digits > 0) {
      out.push_back(static_cast<char>(value & 0xFF));
      i += digits;
    } else {
      out.push_back(text[++i]);
    }
  }
  throw SheetError(line, "unterminated string");
}

}  // namespace

std::optional<int64_t> DecimalNumber(std::string_view text) {
  // Twelve digits stay below 10^12, so the value cannot overflow int64_t.
  if (text.empty() || text.size() > 12) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<int64_t> MsfFrames(std::string_view text) {
  const size_t first = text.find(':');
  const size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  // Minutes take at most two digits, as do seconds and frames below. For example, 01:02:03 gives
  // (1*60 + 2)*75 + 3 = 4653 frames.
  if (second == std::string_view::npos || first > 2) return std::nullopt;
  const auto minutes = DecimalNumber(text.substr(0, first));
  const auto seconds = DecimalNumber(text.substr(first + 1, second - first - 1));
  const auto frames = DecimalNumber(text.substr(second + 1));
  if (!minutes || !seconds || !frames || *seconds >= 60 || *frames >= 75 ||
      second - first - 1 > 2 || text.size() - second - 1 > 2) {
    return std::nullopt;
  }
  return (*minutes * 60 + *seconds) * 75 + *frames;
}

std::vector<SheetLine> CueLines(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<SheetLine> lines;
  int number = 0;
  while (!text.empty()) {
    ++number;
    size_t end = text.find_first_of("\r\n");
    const std::string_view line = Trimmed(text.substr(0, end));
    // A \r\n pair ends one line, and so does a lone \r or \n, so each ending counts one line
    // number.
    if (end != std::string_view::npos && text[end] == '\r' && end + 1 < text.size() &&
        text[end + 1] == '\n') {
      ++end;
    }
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty()) continue;
    SheetLine parsed;
    parsed.number = number;
    size_t keyword_end = 0;
    while (keyword_end < line.size() && !IsBlank(line[keyword_end])) ++keyword_end;
    parsed.keyword = AsciiUpper(std::string(line.substr(0, keyword_end)));
    // `rest` points into `text`, which must outlive the returned lines.
    parsed.rest = Trimmed(line.substr(keyword_end));
    // REM lines are not split into words, so a stray quote in a comment raises no error.
    if (parsed.keyword != "REM") parsed.args = LineWords(parsed.rest, number);
    lines.push_back(std::move(parsed));
  }
  return lines;
}

std::vector<TocToken> TocTokens(std::string_view text) {
  std::vector<TocToken> tokens;
  int line = 1;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // Newlines are not blanks here; they are counted so that each token carries its line.
    if (c == '\n') {
      ++line;
      ++i;
    } else if (IsBlank(c)) {
      ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      // The comment is skipped up to its newline, which the next pass then counts.
      i = std::min(text.find('\n', i), text.size());
    } else if (c == '"') {
      tokens.push_back({TocToken::Kind::kString, TocString(text, i, line), line});
    } else if (c == '{' || c == '}' || c == ',') {
      tokens.push_back({TocToken::Kind::kPunct, std::string(1, c), line});
      ++i;
    } else if (IsWordChar(c)) {
      size_t end = i;
      while (end < text.size() && IsWordChar(text[end])) ++end;
      tokens.push_back({TocToken::Kind::kWord, std::string(text.substr(i, end - i)), line});
      i = end;
    } else {
      throw SheetError(line, "unexpected character");
    }
  }
  return tokens;
}

}  // namespace qm::audio
