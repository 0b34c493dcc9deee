/*
 * Serves files from a folder under a URL prefix. The part of the path after the prefix is accepted
 * only when each of its segments is plain and it resolves to a regular file that stays inside the
 * folder once links are followed; anything else gets a 404.
 */
#include "tools/refserver/UpdateFolder.h"

#include <algorithm>
#include <optional>

#include "tools/refserver/Reply.h"

namespace qm::refserver {

namespace fs = std::filesystem;

namespace {

// The file a relative name stands for, when it is one inside the folder.
std::optional<fs::path> Resolve(const fs::path& folder, std::string_view name) {
  // An empty folder path means no folder was given, so every request is a 404.
  if (folder.empty() || name.empty()) return std::nullopt;
  // Each '/'-separated segment is checked: "a//b", "/a", "a/./b" and "a/../b" are refused, as is
  // any name holding a NUL.
  for (std::string_view rest = name; !rest.empty();) {
    const size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find('\0') != std::string_view::npos)
      return std::nullopt;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // A trailing slash leaves an empty last segment, so "a/" is refused.
    if (slash != std::string_view::npos && rest.empty()) return std::nullopt;
  }
  std::error_code error;
  // Links in the folder's own path are resolved here too, so that it can be compared with the
  // file's resolved path.
  const fs::path root = fs::canonical(folder, error);
  if (error) return std::nullopt;
  const fs::path file = fs::canonical(root / fs::path(name), error);
  // Also refuses a missing file and a directory.
  if (error || !fs::is_regular_file(file, error)) return std::nullopt;
  const auto [root_end, unused] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  // The comparison is made component by component, so with a root of /srv/up, /srv/update/x is
  // refused; a link leading out of the folder is refused as well.
  if (root_end != root.end()) return std::nullopt;
  return file;
}

}  // namespace

void ServeUpdateFile(const httplib::Request& req, httplib::Response& res, const fs::path& folder) {
  ServeFolderFile(req, res, kUpdatePathPrefix, folder);
}

void ServeFolderFile(const httplib::Request& req, httplib::Response& res, std::string_view prefix,
                     const fs::path& folder) {
  const auto file = Resolve(folder, std::string_view(req.path).substr(prefix.size()));
  if (!file) return ReplyUtf8(res, "Not found\n", "text/plain", 404);
  ReplyFile(res, *file, MediaTypeOf(*file));
}

}  // namespace qm::refserver
