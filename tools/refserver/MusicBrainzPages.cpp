/*
 * Routes the MusicBrainz web service and Cover Art Archive paths to files under root_. Serve picks
 * a handler by path prefix, and each handler checks the identifier's characters before it probes
 * or reads a file, so an identifier containing "/" never reaches the filesystem. Only /ws/2/
 * requests pass through TooSoon, which shares last_arrival_ under mutex_ across request threads;
 * cover paths are never rate limited.
 */
#include "tools/refserver/MusicBrainzPages.h"

#include "tools/refserver/Reply.h"

namespace qm::refserver {
namespace {

constexpr std::string_view kDiscIdPrefix = "/ws/2/discid/";
constexpr std::string_view kWebServicePrefix = "/ws/2/";
constexpr std::string_view kReleasePrefix = "/release/";
constexpr std::string_view kCoverPrefix = "/covers/";
constexpr size_t kMaxIdLength = 64;

// Disc ids are Base64 with "." "_" "-"; release ids are UUIDs.
bool IsDiscId(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdLength) return false;
  for (const char c : id) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Exactly 36 characters, lowercase hex or hyphen only, so an uppercase release id is answered 404.
bool IsMbid(std::string_view id) {
  if (id.size() != 36) return false;
  for (const char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return false;
  }
  return true;
}

void NotFound(httplib::Response& res) {
  ReplyUtf8(res, "{\"error\": \"Not Found\"}", "application/json", 404);
}

}  // namespace

bool MusicBrainzPages::Serve(const httplib::Request& req, httplib::Response& res) {
  const std::string_view path = req.path;
  // Every /ws/2/ path is claimed here, even an unknown one, and counts toward the spacing whether
  // or not it is refused.
  if (path.starts_with(kWebServicePrefix)) {
    if (TooSoon()) {
      ReplyUtf8(res, "{\"error\": \"Your requests are exceeding the allowable rate limit.\"}",
                "application/json", 503);
    } else if (path.starts_with(kDiscIdPrefix)) {
      ServeDiscId(path.substr(kDiscIdPrefix.size()), res);
    } else {
      NotFound(res);
    }
    return true;
  }
  if (path.starts_with(kReleasePrefix)) {
    const std::string_view rest = path.substr(kReleasePrefix.size());
    const size_t slash = rest.find('/');
    // "/release/<mbid>" with nothing after it is 404; anything after the first slash, such as
    // "front-500" or "a/b", is passed as the size and checked there.
    if (slash == std::string_view::npos) NotFound(res);
    else ServeFrontCover(rest.substr(0, slash), rest.substr(slash + 1), res);
    return true;
  }
  if (path.starts_with(kCoverPrefix)) {
    ServeCover(path.substr(kCoverPrefix.size()), res);
    return true;
  }
  return false;
}

bool MusicBrainzPages::TooSoon() {
  const auto now = std::chrono::steady_clock::now();
  const std::lock_guard lock(mutex_);
  // The first request passes because last_arrival_ is empty. Each arrival is recorded, refused
  // ones too: with spacing 1000 ms and arrivals at 0, 400 and 1600 ms, the second is refused (400
  // < 1000) and the third is measured from 400 (1200 >= 1000), so it passes.
  const bool too_soon = spacing_.count() > 0 && last_arrival_ && now - *last_arrival_ < spacing_;
  last_arrival_ = now;
  return too_soon;
}

void MusicBrainzPages::ServeDiscId(std::string_view id, httplib::Response& res) {
  const std::filesystem::path file = root_ / "discid" / (std::string(id) + ".json");
  std::error_code error;
  // root_ is tested first, so with no folder a relative "discid/<id>.json" is never probed; the
  // error_code overload turns failures such as a denied permission into 404 rather than an
  // exception.
  if (root_.empty() || !IsDiscId(id) || !std::filesystem::is_regular_file(file, error)) {
    return NotFound(res);
  }
  ReplyFile(res, file, "application/json");
}

void MusicBrainzPages::ServeFrontCover(std::string_view mbid, std::string_view size,
                                       httplib::Response& res) {
  const bool known_size =
      size == "front" || size == "front-250" || size == "front-500" || size == "front-1200";
  const std::string name = std::string(mbid) + ".jpg";
  std::error_code error;
  if (root_.empty() || !known_size || !IsMbid(mbid) ||
      !std::filesystem::is_regular_file(root_ / "covers" / name, error)) {
    return NotFound(res);
  }
  // The Location is a path on this same server, which ServeCover then answers.
  res.status = 307;
  res.set_header("Location", std::string(kCoverPrefix) + name);
}

void MusicBrainzPages::ServeCover(std::string_view name, httplib::Response& res) {
  // 40 is 36 characters of id plus ".jpg".
  const bool jpg = name.size() == 40 && name.ends_with(".jpg");
  if (root_.empty() || !jpg || !IsMbid(name.substr(0, 36))) return NotFound(res);
  ReplyFile(res, root_ / "covers" / std::string(name), "image/jpeg");
}

}  // namespace qm::refserver
