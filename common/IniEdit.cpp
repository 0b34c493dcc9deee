/*
 * Rewrites a settings file with one key set. The file is read whole as lines, and the section and
 * key are located by case-insensitive matching. The key's line is then replaced or a new one
 * inserted, and the lines are written to a ".tmp" sibling that is renamed over the original. Line
 * endings come out as "\n" whatever they were.
 */
#include "common/IniEdit.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "common/IniFile.h"

namespace qm {
namespace {

// ASCII-only case folding: bytes outside A..Z, UTF-8 bytes included, must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Every byte up to the space, control characters included, counts as blank on both ends.
std::string_view Blank(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// The section a "[name]" line opens, or nothing for another line.
bool SectionLine(std::string_view line, std::string_view& name) {
  line = Blank(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  name = Blank(line.substr(1, line.size() - 2));
  return true;
}

// A commented line (";" first) never matches, even when it holds the key and an "=".
bool KeyLine(std::string_view line, std::string_view key) {
  line = Blank(line);
  const size_t equals = line.find('=');
  return !line.empty() && line.front() != ';' && equals != std::string_view::npos &&
         SameName(Blank(line.substr(0, equals)), key);
}

// A missing file reads as no lines, so the key then goes into a fresh section. A trailing "\r" is
// dropped from each line.
std::vector<std::string> Lines(const std::filesystem::path& path, bool& too_large) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The same bound IniFile reads up to; past it SetIniValue gives up without writing.
  too_large = text.size() > IniFile::kMaxFileBytes;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

bool SetIniValue(const std::filesystem::path& path, std::string_view section, std::string_view key,
                 std::string_view value) {
  bool too_large = false;
  std::vector<std::string> lines = Lines(path, too_large);
  if (too_large) return false;
  const std::string pair = std::string(key) + "=" + std::string(value);
  bool in_section = false;
  size_t section_end = 0;  // where a missing key goes: after the section's last line
  bool found_section = false;
  bool done = false;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string_view name;
    if (SectionLine(lines[i], name)) {
      // The next header after the target section ends the search; keys further on are not looked
      // at.
      if (in_section) break;
      in_section = SameName(name, section);
      // Only the first matching header sets the insertion point, right after itself, so an empty
      // section gets the key just below its header.
      if (in_section && !found_section) section_end = i + 1;
      found_section = found_section || in_section;
      continue;
    }
    if (!in_section) continue;
    if (KeyLine(lines[i], key)) {
      lines[i] = pair;
      done = true;
    } else if (!Blank(lines[i]).empty()) {
      section_end = i + 1;
    }
  }
  if (!done && found_section) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(section_end), pair);
  } else if (!done) {
    lines.push_back(std::string("[").append(section).append("]"));
    lines.push_back(pair);
  }
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\n";
    // A failed write returns before the rename, so the original file is left as it was.
    if (!out.flush()) return false;
  }
  std::error_code error;
  // The rename replaces the old file in one step, so a reader sees either the old or the new
  // content.
  std::filesystem::rename(temporary, path, error);
  return !error;
}

}  // namespace qm
