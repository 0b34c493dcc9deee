/*
 * Reads a settings file into a flat list of section, key and value entries, plus the list of
 * section headers seen. Lookups are a linear scan for the first case-insensitive match. Load reads
 * at most kMaxFileBytes and hands the bytes to Parse. Parse first re-parses UTF-16 text as UTF-8
 * and skips a UTF-8 byte order mark.
 */
#include "common/IniFile.h"

#include <fcntl.h>

#include <cerrno>
#include <fstream>
#include <optional>

#include "common/IntegerText.h"
#include "common/TextCodec.h"
#include "common/TextRules.h"
#include "common/UniqueFd.h"

namespace qm {
namespace {

// Only space, tab, CR and LF count as blanks here.
std::string_view TrimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Only a matching pair is removed: "\"a'" stays as is, and a single quote character stays too
// since the size must be at least 2.
std::string_view Unquote(std::string_view s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
    return s.substr(1, s.size() - 2);
  }
  return s;
}

// The UTF-8 form of a text that starts with a UTF-16 byte order mark; nothing for any
// other text. An odd last byte is dropped.
std::optional<std::string> FromUtf16(std::string_view text) {
  const bool little = text.starts_with("\xFF\xFE");
  if (!little && !text.starts_with("\xFE\xFF")) return std::nullopt;
  std::u16string units;
  // Starts after the two mark bytes and stops before an odd last byte. Surrogates are kept as raw
  // units, and EncodeUtf8 pairs them.
  for (size_t i = 2; i + 1 < text.size(); i += 2) {
    const auto first = static_cast<unsigned char>(text[i]);
    const auto second = static_cast<unsigned char>(text[i + 1]);
    units.push_back(static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second));
  }
  // The result cannot start with the bytes FE or FF, which UTF-8 never holds, so Parse's re-entry
  // on it never recurses again.
  return text::EncodeUtf8(units);
}

}  // namespace

int IniFile::OpenError(const std::filesystem::path& path) {
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // errno still holds the open's failure here, since the wrapper closes nothing when the
  // descriptor is negative.
  if (!fd) return errno;
  // A folder opens, but reads nothing.
  char byte = 0;
  // Reading one byte is what turns a directory into EISDIR.
  return read(fd.get(), &byte, 1) < 0 ? errno : 0;
}

bool IniFile::HasSection(std::string_view section) const {
  for (const std::string& s : sections_) {
    if (EqualsIgnoringAsciiCase(s, section)) return true;
  }
  return false;
}

IniFile IniFile::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return IniFile();
  std::string bytes(kMaxFileBytes, '\0');
  // A read past the end stops early and gcount gives how many bytes arrived, so the buffer is cut
  // to the file's length.
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return Parse(bytes);
}

IniFile IniFile::Parse(std::string_view text) {
  if (const std::optional<std::string> utf8 = FromUtf16(text)) return Parse(*utf8);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  IniFile ini;
  std::string section;
  while (!text.empty()) {
    // CR, LF or CRLF each end a line; CRLF leaves an empty line between its two bytes, which is
    // skipped.
    const size_t end = text.find_first_of("\r\n");
    const std::string_view line = TrimBlanks(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // Without "]" the rest of the line is the name; anything after "]" is ignored. Later lines
      // belong to this section until the next header, and lines before any header belong to
      // section "".
      section = TrimBlanks(line.substr(1, close == std::string_view::npos ? close : close - 1));
      ini.sections_.push_back(section);
      continue;
    }
    // Lines without "=" are skipped; only the first "=" splits, so a value may hold further ones.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    ini.entries_.push_back({section, std::string(TrimBlanks(line.substr(0, eq))),
                            std::string(Unquote(TrimBlanks(line.substr(eq + 1))))});
  }
  return ini;
}

const IniFile::Entry* IniFile::Find(std::string_view section, std::string_view key) const {
  // Entries keep file order, so the first occurrence of a key wins.
  for (const Entry& e : entries_) {
    if (EqualsIgnoringAsciiCase(e.section, section) && EqualsIgnoringAsciiCase(e.key, key)) {
      return &e;
    }
  }
  return nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  const Entry* e = Find(section, key);
  return std::string(e != nullptr ? std::string_view(e->value) : fallback);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                             int32_t fallback) const {
  const Entry* e = Find(section, key);
  // A value that is present but that ParseInt32Or rejects also gives the fallback.
  return e != nullptr ? ParseInt32Or(e->value, fallback) : fallback;
}

}  // namespace qm
