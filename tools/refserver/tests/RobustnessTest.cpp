// The server against clients that misbehave, and its command line.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <thread>

#include "tests/support/RefServer.h"
#include "tests/support/TestSupport.h"
#include "tools/refserver/tests/HttpTestClient.h"
#include "tools/refserver/tests/RefServerTestUtil.h"

namespace qm::refserver::test {
namespace {

using qm::test::BinPath;
using qm::test::RefServer;
using qm::test::RunProcess;
using qm::test::TempDir;

// Keeps the reply up to the first CRLF, or all of it if there is none; an empty reply gives an
// empty line, which the body-limit test accepts as a reset connection.
std::string StatusLine(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }

TEST(RobustnessTest, OversizedOrGarbledRequestsAreRefusedWithoutStoringAnything) {
  RefServer server({.seed = "album A\n"});
  // The upload page is reached with hand-written heads, so each request can carry any framing
  // headers at all.
  const std::string upload = "POST /application/ripper/audio_fonction_ripper_upl.php HTTP/1.0\r\n";
  // A length of 999999999999 is far above any limit, so the 413 comes from the head alone, and the
  // two bytes of body sent never matter.
  EXPECT_EQ(StatusLine(RawExchange(server.port(),
                                   upload + "Content-Type: " + kMultipartType +
                                       "\r\nContent-Length: 999999999999\r\n\r\n--")),
            "HTTP/1.1 413 Payload Too Large");
  // A request line with no target or version is refused with 400.
  EXPECT_EQ(StatusLine(RawExchange(server.port(), "NONSENSE\r\n\r\n")), "HTTP/1.1 400 Bad Request");
  // A 20000-byte target is over the request-line limit, so 414 comes before any header is read.
  EXPECT_EQ(StatusLine(RawExchange(server.port(),
                                   "GET /" + std::string(20000, 'a') + " HTTP/1.0\r\n\r\n")),
            "HTTP/1.1 414 URI Too Long");
  // A body shorter than announced: the server stores nothing.
  RawExchange(server.port(), upload + "Content-Type: " + kMultipartType +
                                 "\r\nContent-Length: 100000\r\n\r\n" +
                                 MultipartBody({{"id_album", "1"}, {"num_piste", "1"}}));
  // No <piste> element in the catalogue means the short upload recorded no track.
  EXPECT_EQ(server.CatalogueXml().find("<piste"), std::string::npos);
}

// The body in chunked transfer coding, 16 KiB a chunk.
std::string Chunked(std::string_view body) {
  std::string out;
  // Cuts the body into chunks of at most 16384 bytes, the last one shorter: 40000 bytes give
  // chunks sized 4000, 4000 and 1c40 in hex.
  for (size_t at = 0; at < body.size(); at += 16384) {
    const std::string_view chunk = body.substr(at, 16384);
    char size_line[32];
    // %zx writes the size in lowercase hex with no leading zeros, the form chunked coding uses for
    // a chunk-size line.
    std::snprintf(size_line, sizeof size_line, "%zx\r\n", chunk.size());
    out += size_line;
    out += chunk;
    out += "\r\n";
  }
  // The zero-size chunk and the empty trailer end the body; an empty body gives only these.
  return out + "0\r\n\r\n";
}

TEST(RobustnessTest, BodiesOverTheLimitAreRefusedWhateverTheirFraming) {
  // 64 KiB keeps the refused bodies small while staying well clear of the half-limit upload at the
  // end.
  constexpr size_t kLimit = 64 * 1024;
  RefServer server({.seed = "album A\n", .max_body = kLimit});
  const auto upload = [](size_t file_size) {
    return MultipartBody({{"id_album", "1"},
                          {"num_piste", "1"},
                          {"filename", "T"},
                          {"file", std::string(file_size, 'x'), "t.mp3"}});
  };
  // The file alone is four times the limit, so every framing of it is oversized.
  const std::string large = upload(4 * kLimit);
  const std::string page = "POST /application/ripper/audio_fonction_ripper_upl.php ";
  const std::string type = std::string("Content-Type: ") + kMultipartType + "\r\n";
  // The same upload is framed by Content-Length, by chunks, and by the connection closing
  // (HTTP/1.0 with no length). "just over" holds a file of exactly the limit, so only the other
  // fields and the multipart framing push the body past it.
  const struct {
    const char* what;
    std::string request;
  } cases[] = {
      {"announced length",
       page + "HTTP/1.0\r\n" + type + "Content-Length: " + std::to_string(large.size()) +
           "\r\n\r\n" + large},
      {"chunked", page + "HTTP/1.1\r\nHost: a\r\n" + type +
                      "Transfer-Encoding: chunked\r\n\r\n" + Chunked(large)},
      {"chunked, just over", page + "HTTP/1.1\r\nHost: a\r\n" + type +
                                 "Transfer-Encoding: chunked\r\n\r\n" + Chunked(upload(kLimit))},
      {"until the connection ends", page + "HTTP/1.0\r\n" + type + "\r\n" + large},
  };
  for (const auto& c : cases) {
    // The server may close before the client has sent everything; then the
    // reply can be lost to the connection reset.
    const std::string status = StatusLine(RawExchange(server.port(), c.request));
    EXPECT_TRUE(status.empty() || status == "HTTP/1.1 400 Bad Request" ||
                status == "HTTP/1.1 413 Payload Too Large")
        << c.what << ": " << status;
  }
  // None of the four framings left a track in the catalogue.
  EXPECT_EQ(server.CatalogueXml().find("<piste"), std::string::npos);

  // Within the limit, a chunked upload is taken like any other.
  const std::string reply =
      RawExchange(server.port(), page + "HTTP/1.1\r\nHost: a\r\n" + type +
                                     "Transfer-Encoding: chunked\r\n\r\n" +
                                     Chunked(upload(kLimit / 2)));
  // An accepted upload answers "1" as the whole body, right after the blank line that ends the
  // head; half the limit plus the framing stays under it.
  EXPECT_TRUE(reply.ends_with("\r\n\r\n1")) << reply;
}

TEST(RobustnessTest, AHeadThatNeverEndsIsCutOff) {
  RefServer server;
  // Each header line is 1012 bytes, so a head that never ends grows by one line per send.
  const std::string header = "X-Filler: " + std::string(1000, 'a') + "\r\n";
  const struct {
    const char* what;
    std::string start;
    std::string filler;
  } cases[] = {
      {"endless headers", "GET / HTTP/1.0\r\n", header},
      {"endless request line", "GET /", std::string(1000, 'a')},
  };
  // The client is willing to send 64 MiB but must be refused before 16 MiB, both for endless
  // header lines and for a request line with no end.
  for (const auto& c : cases)
    EXPECT_LT(SendUntilRefused(server.port(), c.start, c.filler, size_t{64} << 20),
              size_t{16} << 20)
        << c.what;
}

TEST(RobustnessTest, AnAmbiguousBodyLengthIsRefusedBeforeAnyPageAndLogged) {
  RefServer server({.seed = "album A\n"});
  const std::string body = MultipartBody(
      {{"id_album", "1"}, {"num_piste", "1"}, {"filename", "T"}, {"file", "data", "t.mp3"}});
  // The correct Content-Length; each case below adds a second, conflicting or malformed way to
  // frame the same body.
  const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
  const std::string upload = std::string(
                                 "POST /application/ripper/audio_fonction_ripper_upl.php "
                                 "HTTP/1.1\r\nHost: a\r\nContent-Type: ") +
                             kMultipartType + "\r\n";
  const std::string search =
      "GET /application/ripper/audio_fonction_ripper.php?op=trouver_album&nom=a HTTP/1.0\r\n";
  const struct {
    const char* what;
    std::string request;
  } cases[] = {
      {"two lengths", upload + length + length + "\r\n" + body},
      {"two different lengths", upload + length + "Content-Length: 5\r\n\r\n" + body},
      {"length and chunked", upload + length + "Transfer-Encoding: chunked\r\n\r\n" + body},
      {"chunked and length", upload + "Transfer-Encoding: chunked\r\n" + length + "\r\n" + body},
      {"length not a number",
       upload + "Content-Length: +" + std::to_string(body.size()) + "\r\n\r\n" + body},
      {"a coding other than chunked", upload + "Transfer-Encoding: gzip, chunked\r\n\r\n" + body},
      {"a search with two empty lengths",
       search + "Content-Length: 0\r\nContent-Length: 0\r\n\r\n"},
  };
  // Every case, the GET search included, is refused with 400 before any page runs, which is why no
  // track appears afterwards.
  for (const auto& c : cases)
    EXPECT_EQ(StatusLine(RawExchange(server.port(), c.request)), "HTTP/1.1 400 Bad Request")
        << c.what;
  EXPECT_EQ(server.CatalogueXml().find("<piste"), std::string::npos);
  // A refused request is still logged: one entry per case, in order, each with status 400, and the
  // last one is the GET search.
  const auto log = server.Requests();
  ASSERT_EQ(log.size(), std::size(cases));
  for (const auto& r : log) EXPECT_EQ(r.status, 400) << r.target;
  EXPECT_EQ(log.back().method, "GET");

  // The same upload with one length is taken.
  EXPECT_TRUE(RawExchange(server.port(), upload + length + "\r\n" + body).ends_with("\r\n\r\n1"));
}

TEST(RobustnessTest, ACompressedBodyIsKeptAsSentNotInflated) {
  RefServer server({.seed = "album A\n"});
  // A megabyte of zero bytes packs into a small fraction of its size, so the deflated body is
  // nothing like a multipart one.
  const std::string plain = MultipartBody({{"id_album", "1"},
                                           {"num_piste", "1"},
                                           {"filename", "T"},
                                           {"file", std::string(1 << 20, '\0'), "t.mp3"}});
  // compressBound gives the most compress2 can write; packed_size goes in as that capacity and
  // comes back as the length written, hence the resize below.
  std::string packed(compressBound(plain.size()), '\0');
  uLongf packed_size = packed.size();
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                      reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 9),
            Z_OK);
  packed.resize(packed_size);

  const std::string reply = RawExchange(
      server.port(), std::string("POST /application/ripper/audio_fonction_ripper_upl.php "
                                 "HTTP/1.0\r\nContent-Type: ") +
                         kMultipartType + "\r\nContent-Encoding: deflate\r\nContent-Length: " +
                         std::to_string(packed.size()) + "\r\n\r\n" + packed);
  // The page answers 200 but not "1": it received the deflated bytes as they were sent, and it
  // stores no track.
  EXPECT_EQ(StatusLine(reply), "HTTP/1.1 200 OK");
  EXPECT_FALSE(reply.ends_with("\r\n\r\n1")) << reply;
  EXPECT_EQ(server.CatalogueXml().find("<piste"), std::string::npos);
  const auto log = server.Requests();
  ASSERT_EQ(log.size(), 1u);
  // The log keeps the Content-Encoding header and the body byte for byte, still compressed, with
  // its full length.
  EXPECT_EQ(log[0].Header("Content-Encoding"), "deflate");
  EXPECT_EQ(log[0].full_body_length, packed.size());
  EXPECT_TRUE(log[0].body == packed);
}

TEST(RobustnessTest, ConcurrentUploadsToOneAlbumAreAllKept) {
  RefServer server({.seed = "album A\n"});
  std::vector<std::thread> senders;
  // Eight threads send tracks 1 to 8 of album 1 at the same moment, each file 50000 bytes of its
  // own letter.
  for (int n = 1; n <= 8; ++n)
    senders.emplace_back([&, n] {
      const std::string num = std::to_string(n);
      HttpPost(TrackUploadUrl(server), kMultipartType,
               MultipartBody({{"id_album", "1"},
                              {"num_piste", num},
                              {"filename", "T" + num},
                              {"file", std::string(50000, static_cast<char>('a' + n)), "t.mp3"}}));
    });
  for (std::thread& t : senders) t.join();
  const auto albums = ParseAlbumList(HttpGet(CatalogueUrl(server, "op=trouver_album&nom=a")).body);
  ASSERT_EQ(albums.size(), 1u);
  // A count of 8 and eight files show that no upload overwrote another's record or file.
  EXPECT_EQ(albums[0].nb_piste, "8");
  size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(server.DataDir() / "albums"))
    files += e.is_regular_file();
  EXPECT_EQ(files, 8u);
}

TEST(CommandLineTest, HelpAndFaultyArguments) {
  const std::string program = BinPath("qm_refserver").string();
  const auto help = RunProcess({program, "--help"});
  // --help exits 0 and prints the usage text, whose second line is indented under the first.
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("qm_refserver [--host H] [--port P] [--data DIR] [--xmcd DIR] "
                          "[--updates DIR]\n                    [--seed FILE] [--fail N] [--drop N]"),
            std::string::npos);
  // A port above 65535, an option with no value, a negative --fail and an unknown option each exit
  // 2 with the usage on stderr; args[0] names the case in a failure message.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--port", "70000"}, {"--port"}, {"--fail", "-1"}, {"--what", "1"}}) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto result = RunProcess(argv);
    EXPECT_EQ(result.exit_code, 2) << args[0];
    EXPECT_NE(result.err.find("Usage:"), std::string::npos);
  }
}

TEST(CommandLineTest, AFaultySeedOrABusyPortStopsTheStart) {
  TempDir dir;
  qm::test::WriteFile(dir / "seed.txt", "album A\nbarcode 1\nbarcod 2\n");
  // --port 0 rules out a port clash, so only the faulty seed can stop this start.
  const auto seeded = RunProcess({BinPath("qm_refserver").string(), "--port", "0", "--data",
                                  (dir / "data").string(), "--seed", (dir / "seed.txt").string()});
  EXPECT_EQ(seeded.exit_code, 1);
  EXPECT_NE(seeded.err.find("seed line 3"), std::string::npos) << seeded.err;

  // The program could not send a non-ASCII identifier back as it came.
  EXPECT_THROW(RefServer({.seed = "album A\nid \xC3\xA9t\xC3\xA9\n"}), std::runtime_error);

  // The running server holds its port, so a second process told to use that port cannot listen and
  // exits 1.
  RefServer running;
  const auto busy = RunProcess({BinPath("qm_refserver").string(), "--port",
                                std::to_string(running.port()), "--data", (dir / "other").string()});
  EXPECT_EQ(busy.exit_code, 1);
  EXPECT_NE(busy.err.find("cannot listen"), std::string::npos) << busy.err;
}

}  // namespace
}  // namespace qm::refserver::test
