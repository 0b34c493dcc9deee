/*
 * Answers every request of the cpp-httplib server and logs it, except the paths under "/__test/".
 * The constructor fills `pages_`, a table keyed by (method, path). `Install` registers catch-all
 * GET, POST and DELETE handlers, plus two exact POST routes whose bodies are streamed into staged
 * files. Each request goes through `Handle`, which checks the body size, sends test paths to
 * `ServeTestApi`, then takes one fault action before serving the page. Flags on
 * `RawServer::Current()` are the shared state: `drop`, `stall` and `read_body` are set while the
 * request is answered, and `Record` reads them after routing to build the log record.
 */
#include "tools/refserver/Site.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "tools/refserver/BackOffice.h"
#include "tools/refserver/CataloguePage.h"
#include "tools/refserver/ImageSearch.h"
#include "tools/refserver/MappedFile.h"
#include "tools/refserver/Reply.h"
#include "tools/refserver/Seed.h"
#include "tools/refserver/TestApi.h"
#include "tools/refserver/UpdateFolder.h"
#include "tools/refserver/UploadPages.h"

namespace qm::refserver {

namespace {

// Bound on the seed file's size: 16 MiB.
constexpr size_t kMaxSeedBytes = size_t{16} << 20;

std::string ReadSeed(const std::filesystem::path& file) {
  auto text = ReadBoundedFile(file, kMaxSeedBytes);
  // An empty result from `ReadBoundedFile` stops the construction of the site with an exception
  // naming the file.
  if (!text) throw std::runtime_error("cannot read the seed file " + file.string());
  return std::move(*text);
}

// Bodies other than uploads are held in memory, up to this size.
constexpr size_t kMaxHeldBody = size_t{1} << 20;
// The log keeps the start of an upload's body, up to this size.
constexpr size_t kMaxLoggedUploadBytes = size_t{1} << 20;

// Test paths bypass fault injection in `Handle` and are skipped by `Record`.
bool IsTestPath(const std::string& path) { return path.starts_with(kTestPathPrefix); }

// Exact comparison: a query is not part of `req.path`, but a trailing slash or any extra segment
// makes the path a different one.
bool IsUploadPath(const std::string& path) {
  return path == kTrackUploadPath || path == kCoverUploadPath;
}

// The pattern the library matches against exactly this path.
std::string ExactPathPattern(std::string_view path) {
  // Escapes each dot so that it matches only a dot, not any character; every other character is
  // copied unchanged, e.g. "a.php" becomes "a\.php".
  std::string pattern;
  for (const char c : path) {
    if (c == '.') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

void ReplyServerError(const httplib::Request& req, httplib::Response& res,
                      const std::exception& e) {
  // The method, target and error go to stderr; the client gets a 500 whose text carries the same
  // message.
  std::fprintf(stderr, "qm_refserver: %s %s: %s\n", req.method.c_str(), req.target.c_str(),
               e.what());
  ReplyCatalogueText(res, std::string("Erreur du serveur : ") + e.what(), 500);
}

}  // namespace

Site::Site(const Options& options)
    : options_(options),
      files_(options.data_dir),
      catalogue_(options.data_dir, files_),
      cddb_(options.xmcd_dir, options.cddb_users, options.cddb_error_status),
      musicbrainz_(options.musicbrainz_dir, options.mb_spacing_ms) {
  // The seed is applied only when `catalogue_` reports itself new and a seed file is named, so a
  // folder that already exists keeps its albums.
  if (catalogue_.is_new() && !options.seed_file.empty())
    catalogue_.CreateAlbums(ParseSeed(ReadSeed(options.seed_file)));
  faults_.Set(options.fail, options.drop);

  const std::string ripper = "/application/ripper/";
  // Pages are keyed by (method, path); `ServePage` looks HEAD up under GET, so each GET page also
  // answers HEAD.
  pages_[{"GET", ripper + "audio_fonction_ripper.php"}] = [this](auto& req, auto& res) {
    ServeCatalogueQuery(req, res, catalogue_);
  };
  const std::string backoffice = "/quavermill_backoffice/";
  const Page editor = [this](auto& req, auto& res) { ServeAlbumEditor(req, res, catalogue_); };
  pages_[{"GET", backoffice + "audio_edit_album.php"}] = editor;
  pages_[{"POST", backoffice + "audio_edit_album.php"}] = editor;
  pages_[{"GET", backoffice + "jaquette.php"}] = [this](auto& req, auto& res) {
    ServeCover(req, res, catalogue_, files_);
  };
  pages_[{"GET", "/~cddb/cddb.cgi"}] = [this](auto& req, auto& res) {
    ServeCddb(req, res, cddb_);
  };
  pages_[{"GET", std::string(kImageSearchPath)}] = ServeImageSearch;
  pages_[{"GET", std::string(kVignettePath)}] = ServeVignette;
}

void Site::Install(RawServer& server) {
  const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    Handle(req, res, req.body.size(), [&] { ServePage(req, res); });
  };
  const auto upload = [this](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) {
    HandleUpload(req, res, reader);
  };
  // The two upload routes are registered before the catch-all POST, so that they are matched first
  // and their bodies reach `HandleUpload` through a content reader.
  server.Get(".*", handler);
  server.Post(ExactPathPattern(kTrackUploadPath), upload);
  server.Post(ExactPathPattern(kCoverUploadPath), upload);
  server.Post(".*", handler);
  server.Delete(".*", handler);
  // `max_body` is the global cap; `BodyLimit` narrows it for each request.
  server.set_payload_max_length(options_.max_body);
  server.set_body_limit([this](const httplib::Request& req) { return BodyLimit(req); });
  // SO_REUSEADDR only: the library would also set SO_REUSEPORT, which lets a
  // second server share a busy port instead of failing to start.
  server.set_socket_options([](socket_t sock) {
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // Records each request before its reply leaves, so that a client that has its
  // reply always finds its request in the log.
  server.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    Record(req, res);
  });
}

size_t Site::BodyLimit(const httplib::Request& req) const {
  // With a `max_body` of 100 MiB, an upload may bring 100 MiB and any other body 1 MiB; with a
  // `max_body` of 512 KiB, both get 512 KiB.
  return IsUploadPath(req.path) ? options_.max_body : std::min(options_.max_body, kMaxHeldBody);
}

void Site::HandleUpload(const httplib::Request& req, httplib::Response& res,
                        const httplib::ContentReader& reader) {
  try {
    bool too_large = false;
    const std::optional<FileStore::Staged> staged = ReceiveUpload(reader, too_large);
    // The size check stopped the read part-way, so the answer is 413 and no staged file is served.
    if (too_large) return ReplyUtf8(res, "Payload too large\n", "text/plain", 413);
    // A body that could not be read: the library has set the status to answer.
    if (!staged) return;
    // The staged file is mapped, and its size is passed to `Handle` for the same limit check that
    // other bodies get.
    const MappedFile body(staged->path());
    Handle(req, res, body.bytes().size(), [&] {
      if (req.path == kTrackUploadPath)
        ServeTrackUpload(body, res, catalogue_, files_);
      else
        ServeCoverUpload(body, res, catalogue_, files_);
    });
  } catch (const std::exception& e) {
    ReplyServerError(req, res, e);
  }
}

std::optional<FileStore::Staged> Site::ReceiveUpload(const httplib::ContentReader& reader,
                                                     bool& too_large) const {
  // A fresh `ReadBody` on the current exchange; `Record` later logs its start and size for this
  // upload.
  ReadBody& logged = RawServer::Current().read_body.emplace();
  return files_.StageStream([&](const FileStore::Sink& sink) {
    return reader([&](const char* data, size_t size) {
      // A chunked body or one that ends with the connection has no length to check.
      if (size > options_.max_body - logged.size) {
        too_large = true;
        return false;
      }
      logged.size += size;
      // Keeps only the first MiB for the log: with 100 bytes of room left, a chunk of 4096 bytes
      // adds just 100.
      if (logged.start.size() < kMaxLoggedUploadBytes)
        logged.start.append(data, std::min(size, kMaxLoggedUploadBytes - logged.start.size()));
      // The sink's result is the reader's answer; false ends the read.
      return sink({data, size});
    });
  });
}

void Site::Handle(const httplib::Request& req, httplib::Response& res, size_t body_size,
                  const std::function<void()>& serve) {
  // The library checks only an announced length; a chunked body or one that
  // ends with the connection is measured here.
  if (body_size > BodyLimit(req)) return ReplyUtf8(res, "Payload too large\n", "text/plain", 413);
  try {
    // Test requests neither consume nor suffer a pending fault.
    if (IsTestPath(req.path)) {
      return ServeTestApi(req, res, faults_, log_, catalogue_, [this] { return StalledPort(); });
    }
    // Each other request takes one action from the faults. Drop and stall only set flags on the
    // exchange: `SocketStream::write` swallows the reply of such an exchange, and `Record` logs it
    // with status 0.
    switch (faults_.Next()) {
      case Faults::Action::kDrop:
        RawServer::Current().drop = true;
        return;
      case Faults::Action::kStall:
        RawServer::Current().stall = true;
        return;
      case Faults::Action::kFail:
        return ReplyUtf8(res, "Injected failure\n", "text/plain", 500);
      case Faults::Action::kServe:
        return serve();
    }
  } catch (const Refusal& e) {
    // A `Refusal` is answered as catalogue text with that function's default status, not as a
    // server error.
    ReplyCatalogueText(res, e.what());
  } catch (const std::exception& e) {
    ReplyServerError(req, res, e);
  }
}

void Site::ServePage(const httplib::Request& req, httplib::Response& res) {
  // HEAD is served by the GET page.
  const std::string method = req.method == "HEAD" ? "GET" : req.method;
  const auto page = pages_.find({method, req.path});
  if (page != pages_.end()) return page->second(req, res);
  // Fallbacks are tried in this order: update files, AccurateRip files, then the MusicBrainz
  // pages, which return false when they do not take the path.
  if (method == "GET" && req.path.starts_with(kUpdatePathPrefix))
    return ServeUpdateFile(req, res, options_.updates_dir);
  if (method == "GET" && req.path.starts_with(kAccurateRipPathPrefix))
    return ServeFolderFile(req, res, kAccurateRipPathPrefix, options_.accuraterip_dir);
  if (method == "GET" && musicbrainz_.Serve(req, res)) return;
  const auto has_page = [&](const auto& page) { return page.first.second == req.path; };
  // A path that is known under some method gives 405 (e.g. DELETE on jaquette.php); any other path
  // gives 404.
  if (IsUploadPath(req.path) || std::any_of(pages_.begin(), pages_.end(), has_page))
    return ReplyUtf8(res, "Method not allowed\n", "text/plain", 405);
  ReplyUtf8(res, "Not found\n", "text/plain", 404);
}

int Site::StalledPort() {
  // The listener is made under the lock on first use, so concurrent first requests share one
  // listener and one port.
  const std::lock_guard lock(stalled_mutex_);
  if (!stalled_) stalled_.emplace();
  return stalled_->port();
}

void Site::Record(const httplib::Request& req, const httplib::Response& res) {
  // Test paths are not logged, so reading the log does not add to it.
  if (IsTestPath(req.path)) return;
  LoggedRequest record;
  const RawServer::Exchange& exchange = RawServer::Current();
  // A dropped or stalled exchange sends no reply, so it is logged with status 0 whatever
  // `res.status` holds.
  record.status = exchange.drop || exchange.stall ? 0 : res.status;
  record.method = req.method;
  record.target = req.target;
  record.version = req.version;
  for (const auto& [name, value] : exchange.headers) record.headers.emplace_back(name, value);
  std::fprintf(stderr, "qm_refserver: %s %s -> %d\n", req.method.c_str(), req.target.c_str(),
               record.status);
  // Without `read_body` (not an upload), `full_body_length` stays 0 and `req.body` is handed to
  // `Add` as the body received.
  if (!exchange.read_body) return log_.Add(std::move(record), req.body);
  // For an upload, the log gets the full size received and the first MiB kept by `ReceiveUpload`.
  record.full_body_length = exchange.read_body->size;
  log_.Add(std::move(record), exchange.read_body->start);
}

}  // namespace qm::refserver
