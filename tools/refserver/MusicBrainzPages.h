// The MusicBrainz web service and the Cover Art Archive as far as the program uses
// them, answered from a folder (--musicbrainz DIR):
//
//   GET /ws/2/discid/<disc id>?...     DIR/discid/<disc id>.json as application/json;
//                                      404 {"error": "Not Found"} when there is none
//   GET /release/<mbid>/front[-250|-500|-1200]
//                                      307 to /covers/<mbid>.jpg when DIR/covers holds
//                                      that file; 404 when the release has no cover
//   GET /covers/<mbid>.jpg             the picture itself
//
// Like the real service, /ws/2/ answers 503 to a request that arrives less than the
// spacing (--mb-spacing-ms, default 1000, 0: no limit) after the previous one.
// Identifiers with other characters than the service's are answered 404.
#pragma once

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

namespace qm::refserver {

class MusicBrainzPages {
 public:
  MusicBrainzPages(std::filesystem::path root, int spacing_ms)
      : root_(std::move(root)), spacing_(spacing_ms) {}

  // True when the path is one of these pages (then answered).
  bool Serve(const httplib::Request& req, httplib::Response& res);

 private:
  void ServeDiscId(std::string_view id, httplib::Response& res);
  void ServeFrontCover(std::string_view mbid, std::string_view size, httplib::Response& res);
  void ServeCover(std::string_view name, httplib::Response& res);
  // True when the request comes too soon after the previous one.
  bool TooSoon();

  std::filesystem::path root_;  // empty: the service knows no disc
  std::chrono::milliseconds spacing_;
  std::mutex mutex_;
  std::optional<std::chrono::steady_clock::time_point> last_arrival_;
};

}  // namespace qm::refserver
