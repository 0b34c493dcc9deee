/*
 * Turns the program's arguments into Options. ParseOptions takes each option together with the
 * argument after it as its value; --help and -h take no value. Each number goes through ParseCount
 * with its own upper bound. An unknown option, a missing value or a bad number throws
 * std::invalid_argument, and the message names the option.
 */
#include "tools/refserver/Options.h"

#include <charconv>
#include <climits>
#include <stdexcept>

namespace qm::refserver {

// The defaults written here are separate text, not read from the Options initialisers, so a
// changed default has to be changed in both places.
const char* const kUsage =
    "Usage: qm_refserver [--host H] [--port P] [--data DIR] [--xmcd DIR] [--updates DIR]\n"
    "                    [--seed FILE] [--fail N] [--drop N] [--max-body N]\n"
    "                    [--cddb-user ADDR]... [--musicbrainz DIR] [--mb-spacing-ms N]\n"
    "                    [--head-timeout-ms N] [--min-body-rate N] [--body-grace-ms N]\n"
    "                    [--max-body-rate N] [--cddb-error-status N]\n"
    "\n"
    "The reference Quavermill catalogue, CDDB and update server, for tests and demos.\n"
    "\n"
    "  --host H       address to listen on (default 127.0.0.1)\n"
    "  --port P       port (default 8080); 0 picks a free one\n"
    "  --data DIR     data folder, created if missing and kept across restarts\n"
    "                 (default ./refserver-data)\n"
    "  --xmcd DIR     CDDB entries: DIR/<category>/<disc id>, one xmcd file per disc\n"
    "  --updates DIR  files served under /up_qm/ripper/\n"
    "  --accuraterip DIR  AccurateRip entries served under /accuraterip/ (x/y/z/dBAR-....bin)\n"
    "  --seed FILE    albums to create when the data folder is new\n"
    "  --fail N       answer the next N requests with status 500\n"
    "  --drop N       close the next N connections without a reply\n"
    "  --max-body N   refuse request bodies larger than N bytes (default 268435456)\n"
    "  --head-timeout-ms N  the time a connection has to send its whole request head\n"
    "                 (default 10000); a slower one is closed\n"
    "  --min-body-rate N  the lowest average rate of a request body, in bytes per\n"
    "                 second (default 16384; 0: none); a slower body is cut off\n"
    "  --body-grace-ms N  how long a body may start slowly before its rate counts\n"
    "                 (default 5000)\n"
    "  --max-body-rate N  read request bodies at N bytes per second at most, with a\n"
    "                 small receive buffer (default 0: as fast as they come)\n"
    "  --cddb-user ADDR  an e-mail address registered with the CDDB page; once one is\n"
    "                 given, a hello from any other address gets \"500 Unknown developer\n"
    "                 email\" (may be repeated)\n"
    "  --cddb-error-status N  the HTTP status of the CDDB page's replies of code 500\n"
    "                 or more, its refusals (default 200)\n"
    "  --musicbrainz DIR  MusicBrainz web service and Cover Art Archive: disc id\n"
    "                 lookups from DIR/discid/<disc id>.json, front covers from\n"
    "                 DIR/covers/<release id>.jpg\n"
    "  --mb-spacing-ms N  /ws/2/ requests closer than N ms to the previous one get\n"
    "                 503, as the real service answers (default 1000; 0: no limit)\n"
    "  --help         show this text\n"
    "\n"
    "The first line of standard output is the port the server listens on, alone.\n"
    "SIGTERM or SIGINT stops the server. Test-only paths: /__test/faults?fail=N&drop=N&stall=N,\n"
    "GET /__test/requests (the request log), DELETE /__test/requests (clears it),\n"
    "GET /__test/albums (the catalogue as XML).\n";

namespace {

// from_chars accepts neither a leading "+" nor spaces, and the end check rejects trailing text
// such as "5x". "-1" parses but fails n < 0, and a number too large for int comes back as
// result_out_of_range. For example, "--port 70000" throws "--port expects a whole number from 0 to
// 65535, not "70000"".
int ParseCount(const std::string& option, const std::string& value, int max) {
  int n = -1;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (error != std::errc() || end != value.data() + value.size() || n < 0 || n > max)
    throw std::invalid_argument(option + " expects a whole number from 0 to " +
                                std::to_string(max) + ", not \"" + value + "\"");
  return n;
}

int ParseHttpStatus(const std::string& option, const std::string& value) {
  // This first bounds the value to 0..599, with the usual message; a value under 200, such as
  // "150", then gets the second message, which does not quote the value.
  const int status = ParseCount(option, value, 599);
  if (status < 200) throw std::invalid_argument(option + " expects an HTTP status from 200 to 599");
  return status;
}

}  // namespace

// A repeated option overwrites the earlier value, except --cddb-user, which adds another address
// each time. --help does not stop parsing, so "--help --bogus" still throws.
Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--help" || option == "-h") {
      o.help = true;
      continue;
    }
    // This check comes before the option's name is looked at, so an unknown flag in last place
    // reads as "unknown option or missing value". The next argument is taken as the value
    // unchecked, so "--host --port" sets host to "--port".
    if (i + 1 >= args.size()) throw std::invalid_argument("unknown option or missing value: " + option);
    const std::string& value = args[++i];
    if (option == "--host") o.host = value;
    else if (option == "--port") o.port = ParseCount(option, value, 65535);
    else if (option == "--data") o.data_dir = value;
    else if (option == "--xmcd") o.xmcd_dir = value;
    else if (option == "--updates") o.updates_dir = value;
    else if (option == "--accuraterip") o.accuraterip_dir = value;
    else if (option == "--seed") o.seed_file = value;
    else if (option == "--fail") o.fail = ParseCount(option, value, 1000000);
    else if (option == "--drop") o.drop = ParseCount(option, value, 1000000);
    else if (option == "--cddb-user") o.cddb_users.push_back(value);
    else if (option == "--cddb-error-status")
      o.cddb_error_status = ParseHttpStatus(option, value);
    else if (option == "--musicbrainz") o.musicbrainz_dir = value;
    else if (option == "--mb-spacing-ms") o.mb_spacing_ms = ParseCount(option, value, 60000);
    else if (option == "--head-timeout-ms")
      o.head_timeout_ms = ParseCount(option, value, 3600000);
    else if (option == "--min-body-rate")
      o.min_body_rate = ParseCount(option, value, INT_MAX);
    else if (option == "--body-grace-ms")
      o.body_grace_ms = ParseCount(option, value, 3600000);
    else if (option == "--max-body-rate")
      o.max_body_rate = ParseCount(option, value, INT_MAX);
    else if (option == "--max-body")
      o.max_body = static_cast<size_t>(ParseCount(option, value, INT_MAX));
    else throw std::invalid_argument("unknown option: " + option);
  }
  return o;
}

}  // namespace qm::refserver
