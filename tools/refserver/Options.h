// The command line of qm_refserver:
//
//   qm_refserver [--host H] [--port P] [--data DIR] [--xmcd DIR] [--updates DIR]
//                [--seed FILE] [--fail N] [--drop N] [--max-body N] [--cddb-user ADDR]...
//                [--musicbrainz DIR] [--mb-spacing-ms N] [--head-timeout-ms N]
//                [--min-body-rate N] [--body-grace-ms N] [--max-body-rate N]
//                [--cddb-error-status N]
//
//   --host H       address to listen on (default 127.0.0.1)
//   --port P       port (default 8080); 0 picks a free one
//   --data DIR     data folder, created if missing and kept across restarts
//                  (default ./refserver-data)
//   --xmcd DIR     CDDB entries: DIR/<category>/<disc id>, one xmcd file per disc
//   --updates DIR  files served under /up_qm/ripper/
//   --accuraterip DIR  AccurateRip entries served under /accuraterip/ (x/y/z/dBAR-….bin)
//   --seed FILE    albums to create when the data folder is new
//   --fail N       answer the next N requests with status 500
//   --drop N       close the next N connections without a reply
//   --max-body N   refuse request bodies larger than N bytes (default 256 MiB)
//   --musicbrainz DIR  the MusicBrainz web service and Cover Art Archive pages:
//                  DIR/discid/<disc id>.json, DIR/covers/<mbid>.jpg (MusicBrainzPages.h)
//   --mb-spacing-ms N  the shortest spacing of /ws/2/ requests before 503 (default
//                  1000; 0: none)
//   --head-timeout-ms N  the time a connection has to send its whole request
//                  head (default 10000); a slower one is closed
//   --min-body-rate N  the lowest average rate of a request body, in bytes per
//                  second (default 16384; 0: none); a slower body is cut off
//   --body-grace-ms N  how long a body may start slowly before its rate counts
//                  (default 5000)
//   --max-body-rate N  read request bodies at N bytes per second at most, with a
//                  small receive buffer (default 0: as fast as they come); an upload
//                  then goes out slowly, as over a slow line
//   --cddb-user ADDR  an e-mail address registered with the CDDB page; once one
//                  is given, a hello from any other address gets
//                  "500 Unknown developer email" (may be repeated)
//   --cddb-error-status N  the HTTP status of the CDDB page's replies of code 500
//                  or more, its refusals (default 200)
//
// The first line of standard output is the port the server listens on, alone
// (with --port 0, the one chosen), written as soon as the port is bound.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qm::refserver {

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::filesystem::path data_dir = "refserver-data";
  std::filesystem::path xmcd_dir;     // empty: no CDDB entries
  std::filesystem::path updates_dir;  // empty: no update folder
  std::filesystem::path accuraterip_dir;  // empty: no AccurateRip database
  std::filesystem::path seed_file;    // empty: no seed
  std::filesystem::path musicbrainz_dir;  // empty: the web service knows no disc
  int mb_spacing_ms = 1000;
  int fail = 0;
  int drop = 0;
  size_t max_body = size_t{256} << 20;
  int head_timeout_ms = 10000;
  int min_body_rate = 16384;
  int body_grace_ms = 5000;
  int max_body_rate = 0;
  std::vector<std::string> cddb_users;  // empty: every well-formed hello is accepted
  int cddb_error_status = 200;
  bool help = false;
};

// Reads the arguments after the program name; throws std::invalid_argument
// with a message naming the faulty option.
Options ParseOptions(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace qm::refserver
