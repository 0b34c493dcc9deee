/*
 * Answers CDDB-over-HTTP commands from a folder of xmcd files laid out as <root>/<category>/<disc
 * id>. Answer first checks the hello, which must be four words with a registered user@host, and
 * then the protocol level. It then passes "cddb query" or "cddb read" on to Query or Read,
 * matching the verb in any case. Query lists each category folder that holds a file named by the
 * lower-cased disc id, along with its DTITLE. Read sends one entry's lines back with CRLF ends and
 * a closing dot. ServeCddb takes the three parameters from the request and sends the reply with
 * the HTTP status that HttpStatusOf picks.
 */
#include "tools/refserver/Cddb.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "common/TextRules.h"
#include "tools/refserver/FileStore.h"
#include "tools/refserver/Reply.h"

namespace qm::refserver {

namespace fs = std::filesystem;

namespace {

// An entry larger than this (1 MiB) reads as nothing: Query then lists it with an empty title, and
// Read answers 403.
constexpr size_t kMaxEntryBytes = size_t{1} << 20;
constexpr size_t kMaxCategoryLength = 64;
constexpr int kMaxTracks = 99;

constexpr const char* kSyntaxError = "500 Command syntax error.\r\n";

// Splits on spaces only, so runs of spaces give no empty words and a tab stays inside a word;
// "cddb  query x" gives three words.
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) words.emplace_back(s.substr(start, i - start));
  }
  return words;
}

// Takes hex digits in either case; callers lower-case the id before using it as a file name.
bool IsDiscId(const std::string& s) {
  return s.size() == 8 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
           return std::isxdigit(c) != 0;
         });
}

// A category is a plain folder name, which cannot lead out of the xmcd folder.
bool IsCategory(const std::string& s) {
  return !s.empty() && s.size() <= kMaxCategoryLength &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) {
           return std::isalnum(c) != 0 || c == '_' || c == '-';
         });
}

// from_chars accepts a leading '-', so "-0" would otherwise pass as 0. The end check refuses
// trailing text such as "12a", and values beyond int fail with an error.
bool IsCount(const std::string& s, int min, int max, int* value = nullptr) {
  int n = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (s.empty() || s.front() == '-' || error != std::errc() || end != s.data() + s.size() ||
      n < min || n > max)
    return false;
  if (value) *value = n;
  return true;
}

// CR, LF and CRLF each end one line, and a final line break adds no empty line: "a\r\nb\n" gives
// {"a","b"}, while "a\n\nb" gives {"a","","b"}.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// The disc title of an entry: its DTITLE lines joined.
std::string DiscTitle(std::string_view entry) {
  std::string title;
  for (const std::string& line : Lines(entry))
    if (line.starts_with("DTITLE=")) title += line.substr(7);
  return title;
}

}  // namespace

std::string CddbFolder::Answer(std::string_view cmd, std::string_view hello,
                               std::string_view proto) const {
  const std::vector<std::string> hello_fields = Words(hello);
  // The hello is checked before the command, so a bad hello gets 409 whatever was asked.
  if (hello_fields.size() != 4) return "409 No handshake.\r\n";
  // IsRegistered reads hello[0] and hello[1], which is only sound after the four-word check above.
  if (!IsRegistered(hello_fields)) return "500 Unknown developer email\r\n";
  // A missing or empty proto is accepted; otherwise it must be a count from 1 to 6.
  if (!proto.empty() && !IsCount(std::string(proto), 1, 6))
    return "501 Illegal CDDB protocol level.\r\n";
  const std::vector<std::string> words = Words(cmd);
  if (words.size() < 2 || AsciiLower(words[0]) != "cddb") return "500 Unrecognized command.\r\n";
  const std::string verb = AsciiLower(words[1]);
  if (verb == "query") return Query(words);
  if (verb == "read") return Read(words);
  return "500 Unrecognized command.\r\n";
}

bool CddbFolder::IsRegistered(const std::vector<std::string>& hello) const {
  return registered_.empty() || std::find(registered_.begin(), registered_.end(),
                                          hello[0] + "@" + hello[1]) != registered_.end();
}

std::vector<std::string> CddbFolder::CategoriesHolding(const std::string& disc_id) const {
  std::vector<std::string> found;
  std::error_code error;
  // The error_code overloads make a missing or unreadable root give no matches instead of
  // throwing.
  if (root_.empty() || !fs::is_directory(root_, error)) return found;
  for (const auto& entry : fs::directory_iterator(root_, error)) {
    const std::string category = entry.path().filename().string();
    // Folder names that fail IsCategory are skipped, the same rule Read applies to the category it
    // is given.
    if (IsCategory(category) && fs::is_regular_file(entry.path() / disc_id, error))
      found.push_back(category);
  }
  // Sorted, so the 211 listing does not depend on the order the directory yields.
  std::sort(found.begin(), found.end());
  return found;
}

std::string CddbFolder::Query(const std::vector<std::string>& words) const {
  // cddb query <discid> <ntrks> <offset 1> ... <offset n> <nsecs>
  int tracks = 0;
  // The words are "cddb query id n", then n offsets, then nsecs, so 5 + n in all: two tracks need
  // 7 words. Short-circuiting sets `tracks` before the size comparison uses it.
  if (words.size() < 4 || !IsDiscId(words[2]) || !IsCount(words[3], 1, kMaxTracks, &tracks) ||
      words.size() != 5 + static_cast<size_t>(tracks))
    return kSyntaxError;
  // Offsets and seconds are only checked as numbers from 0 to 2^30; matching uses the disc id
  // alone.
  for (size_t i = 4; i < words.size(); ++i)
    if (!IsCount(words[i], 0, 1 << 30)) return kSyntaxError;

  const std::string disc_id = AsciiLower(words[2]);
  std::vector<std::string> matches;
  for (const std::string& category : CategoriesHolding(disc_id)) {
    const auto entry = ReadBoundedFile(root_ / category / disc_id, kMaxEntryBytes);
    matches.push_back(category + " " + disc_id + " " + (entry ? DiscTitle(*entry) : ""));
  }
  if (matches.empty()) return "202 No match found.\r\n";
  // One match is answered on the status line itself, with no list or closing dot.
  if (matches.size() == 1) return "200 " + matches[0] + "\r\n";
  std::string reply = "211 Found inexact matches, list follows (until terminating `.')\r\n";
  for (const std::string& line : matches) reply += line + "\r\n";
  return reply + ".\r\n";
}

std::string CddbFolder::Read(const std::vector<std::string>& words) const {
  // cddb read <category> <discid>
  if (words.size() != 4 || !IsCategory(words[2]) || !IsDiscId(words[3])) return kSyntaxError;
  const std::string category = words[2], disc_id = AsciiLower(words[3]);
  std::error_code error;
  const fs::path file = root_ / category / disc_id;
  // A missing entry gives 401; an entry that exists but cannot be read within the bound gives 403
  // below.
  if (root_.empty() || !fs::is_regular_file(file, error))
    return "401 " + category + " " + disc_id + " No such CD entry in database.\r\n";
  const auto entry = ReadBoundedFile(file, kMaxEntryBytes);
  if (!entry) return "403 Database entry is corrupt.\r\n";
  std::string reply = "210 " + category + " " + disc_id +
                      " CD database entry follows (until terminating `.')\r\n";
  // Every line goes out with CRLF, whatever line ends the file used.
  for (const std::string& line : Lines(*entry)) reply += line + "\r\n";
  return reply + ".\r\n";
}

int CddbFolder::HttpStatusOf(std::string_view reply) const {
  // Only the first character counts, so 409, 401 and 403 replies still go out as HTTP 200.
  return reply.starts_with('5') ? error_status_ : 200;
}

void ServeCddb(const httplib::Request& req, httplib::Response& res, const CddbFolder& cddb) {
  std::string reply = cddb.Answer(req.get_param_value("cmd"), req.get_param_value("hello"),
                                  req.get_param_value("proto"));
  const int status = cddb.HttpStatusOf(reply);
  ReplyUtf8(res, std::move(reply), "text/plain", status);
}

}  // namespace qm::refserver
