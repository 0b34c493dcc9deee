// The whole reference server behind one cpp-httplib server: it routes every
// request to its page, applies the injected faults and keeps the request log.
//
// Pages:
//   GET  /application/ripper/audio_fonction_ripper.php          CataloguePage.h
//   POST /application/ripper/audio_fonction_ripper_upl.php      UploadPages.h
//   POST /application/ripper/audio_fonction_ripper_jaquette_upl.php
//   GET, POST /quavermill_backoffice/audio_edit_album.php       BackOffice.h
//   GET  /quavermill_backoffice/jaquette.php
//   GET  /~cddb/cddb.cgi                                        Cddb.h
//   GET  /up_qm/ripper/<file>                                   UpdateFolder.h
//   GET  /ws/2/..., /release/..., /covers/...                   MusicBrainzPages.h
//   GET, DELETE /__test/...                                     TestApi.h
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "tools/refserver/Catalogue.h"
#include "tools/refserver/Cddb.h"
#include "tools/refserver/Faults.h"
#include "tools/refserver/FileStore.h"
#include "tools/refserver/MusicBrainzPages.h"
#include "tools/refserver/Options.h"
#include "tools/refserver/RawServer.h"
#include "tools/refserver/RequestLog.h"
#include "tools/refserver/StalledListener.h"

namespace qm::refserver {

class Site {
 public:
  // Opens (or creates) the data folder and, when it is new, applies the seed.
  explicit Site(const Options& options);

  // Registers the site's handlers and its request log on the server.
  void Install(RawServer& server);

 private:
  using Page = std::function<void(const httplib::Request&, httplib::Response&)>;

  // The largest body the request may bring: uploads are received into files,
  // every other body is held in memory.
  size_t BodyLimit(const httplib::Request& req) const;
  // An upload: its body is written to a staged file as it arrives, then answered.
  void HandleUpload(const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& reader);
  // Writes the body to a staged file, keeping its start for the log; nullopt
  // when it could not be read whole or went past the limit (too_large set).
  std::optional<FileStore::Staged> ReceiveUpload(const httplib::ContentReader& reader,
                                                 bool& too_large) const;
  // Answers a request whose body has been received: the test paths, the
  // injected faults, or `serve`.
  void Handle(const httplib::Request& req, httplib::Response& res, size_t body_size,
              const std::function<void()>& serve);
  void ServePage(const httplib::Request& req, httplib::Response& res);
  void Record(const httplib::Request& req, const httplib::Response& res);
  // The port of the stalled listener, made on first use.
  int StalledPort();

  Options options_;
  FileStore files_;
  Catalogue catalogue_;
  CddbFolder cddb_;
  MusicBrainzPages musicbrainz_;
  Faults faults_;
  RequestLog log_;
  std::mutex stalled_mutex_;
  std::optional<StalledListener> stalled_;
  std::map<std::pair<std::string, std::string>, Page> pages_;  // (method, path)
};

}  // namespace qm::refserver
