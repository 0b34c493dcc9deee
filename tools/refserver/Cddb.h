// The CDDB page "/~cddb/cddb.cgi?cmd=...&hello=...&proto=N" (CDDB over HTTP,
// replies in UTF-8 text with CRLF line ends), answered from a folder of xmcd
// files laid out as freedb dumps are: <folder>/<category>/<disc id>, the disc
// id in 8 lower-case hexadecimal digits.
//
//   cddb query <discid> <ntrks> <offset>... <nsecs>
//     200 <category> <discid> <DTITLE>          one category holds the disc
//     211 ... list follows, one "<category> <discid> <DTITLE>" line per
//         category, then "."                     several hold it
//     202 No match found.                       none
//   cddb read <category> <discid>
//     210 <category> <discid> ... then the entry's lines and "."
//     401 <category> <discid> No such CD entry in database.
//   500 Unrecognized command. / 500 Command syntax error.   malformed command
//   409 No handshake.       "hello" is not "user host client version"
//   500 Unknown developer email    "user@host" is not a registered address (only
//                                  when addresses are registered)
//   501 Illegal CDDB protocol level.   "proto" is not 1 to 6
//
// The replies go out with HTTP status 200, those of code 500 or more (the refusals)
// with the status given (--cddb-error-status), as a service that sends its refusals
// as server errors does.
//
// A disc matches by its id alone: the id already sums up the track count, the
// offsets and the playing time.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qm::refserver {

class CddbFolder {
 public:
  // `registered`: the e-mail addresses a hello must come from; empty: any.
  // `error_status`: the HTTP status of the replies of code 500 or more.
  CddbFolder(std::filesystem::path root, std::vector<std::string> registered,
             int error_status = 200)
      : root_(std::move(root)), registered_(std::move(registered)), error_status_(error_status) {}

  // The reply to one command, given the decoded "cmd", "hello" and "proto".
  std::string Answer(std::string_view cmd, std::string_view hello, std::string_view proto) const;

  // The HTTP status that carries `reply`.
  int HttpStatusOf(std::string_view reply) const;

 private:
  std::string Query(const std::vector<std::string>& words) const;
  std::string Read(const std::vector<std::string>& words) const;
  std::vector<std::string> CategoriesHolding(const std::string& disc_id) const;
  bool IsRegistered(const std::vector<std::string>& hello) const;

  std::filesystem::path root_;  // empty: no entries at all
  std::vector<std::string> registered_;
  int error_status_;
};

void ServeCddb(const httplib::Request& req, httplib::Response& res, const CddbFolder& cddb);

}  // namespace qm::refserver
