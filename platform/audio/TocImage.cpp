#include "platform/audio/TocImage.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace qm::audio {
namespace {

// A TOC file is a few kilobytes; a larger file is no TOC to rewrite.
constexpr std::streamsize kMaxTocBytes = 1 << 20;

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool NamesADataFile(std::string_view word) {
  return word == "FILE" || word == "AUDIOFILE" || word == "DATAFILE";
}

// `text` as the content of a TOC string: backslashes and quotes escaped.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// The end of the string whose opening quote is at `open` (the closing quote's
// index, or the text's size when it is not closed).
size_t StringEnd(std::string_view toc, size_t open) {
  size_t i = open + 1;
  while (i < toc.size() && toc[i] != '"') i += toc[i] == '\\' ? 2 : 1;
  return std::min(i, toc.size());
}

std::string ReadBounded(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<size_t>(kMaxTocBytes) + 1, '\0');
  in.read(text.data(), kMaxTocBytes + 1);
  text.resize(static_cast<size_t>(in.gcount()));
  ok = !in.bad() && in.gcount() > 0 && in.gcount() <= kMaxTocBytes;
  return text;
}

}  // namespace

std::string TocWithAbsoluteFileNames(std::string_view toc, const std::filesystem::path& folder) {
  const std::string prefix = Escaped(folder.string() + "/");
  std::string out;
  bool after_file_word = false;
  size_t i = 0;
  while (i < toc.size()) {
    const char c = toc[i];
    if (c == '/' && i + 1 < toc.size() && toc[i + 1] == '/') {  // a comment, to the line end
      const size_t end = std::min(toc.find('\n', i), toc.size());
      out.append(toc.substr(i, end - i));
      i = end;
    } else if (c == '"') {
      const size_t end = StringEnd(toc, i);
      const std::string_view name = toc.substr(i + 1, end - i - 1);
      out.push_back('"');
      if (after_file_word && !name.empty() && name[0] != '/' && name != "-") out += prefix;
      out.append(name);
      if (end < toc.size()) out.push_back('"');
      i = end + 1;
      after_file_word = false;
    } else if (IsWordChar(c)) {
      size_t end = i;
      while (end < toc.size() && IsWordChar(toc[end])) ++end;
      after_file_word = NamesADataFile(toc.substr(i, end - i));
      out.append(toc.substr(i, end - i));
      i = end;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

CdIo_t* OpenTocImage(const std::string& path) {
  bool ok = false;
  const std::string toc = ReadBounded(path, ok);
  if (!ok) return nullptr;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return nullptr;
  const std::string rewritten = TocWithAbsoluteFileNames(toc, absolute.parent_path());
  if (rewritten == toc) return cdio_open(path.c_str(), DRIVER_CDRDAO);
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) temp = "/tmp";
  // libcdio takes a file for a TOC only by its extension.
  std::string copy = (temp / "qm-toc-XXXXXX.toc").string();
  const int fd = mkstemps(copy.data(), 4);
  if (fd < 0) return nullptr;
  const bool written = write(fd, rewritten.data(), rewritten.size()) ==
                       static_cast<ssize_t>(rewritten.size());
  close(fd);
  // libcdio reads the TOC while opening; the data files are read later by name.
  CdIo_t* cd = written ? cdio_open(copy.c_str(), DRIVER_CDRDAO) : nullptr;
  unlink(copy.c_str());
  return cd;
}

}  // namespace qm::audio
