// Fault injection, the port that never completes a connection, and the request log.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/RefServer.h"
#include "tools/refserver/tests/HttpTestClient.h"
#include "tools/refserver/tests/RefServerTestUtil.h"

namespace qm::refserver::test {
namespace {

using qm::test::RefServer;

// The statuses the server logged, in order; a dropped or stalled request shows as 0.
std::vector<int> Statuses(const RefServer& server) {
  std::vector<int> statuses;
  for (const auto& r : server.Requests()) statuses.push_back(r.status);
  return statuses;
}

// fail=2 given at start: the first two requests answer 500, and the server serves normally after
// that.
TEST(FaultTest, FailuresGivenAtStartAnswer500ThenTheServerServes) {
  RefServer server({.seed = "album A\n", .fail = 2});
  const std::string url = CatalogueUrl(server, "op=trouver_codeBarre&idAlbum=1");
  EXPECT_EQ(HttpGet(url).status, 500);
  EXPECT_EQ(HttpGet(url).status, 500);
  EXPECT_EQ(HttpGet(url).status, 200);
  EXPECT_EQ(Statuses(server), (std::vector<int>{500, 500, 200}));
}

TEST(FaultTest, DropsSetAtRunTimeCloseTheConnectionWithoutAReply) {
  RefServer server;
  server.SetFaults(-1, 1);
  const std::string url = CatalogueUrl(server, "op=trouver_album&nom=x");
  EXPECT_FALSE(HttpGet(url).answered);
  EXPECT_EQ(HttpGet(url).status, 200);
  // With both counts set, the first request is dropped and the second fails. The final counters
  // read all zero, so each fault is used up by one request.
  server.SetFaults(1, 1);  // the drop comes first
  EXPECT_FALSE(HttpGet(url).answered);
  EXPECT_EQ(HttpGet(url).status, 500);
  EXPECT_EQ(HttpGet(url).status, 200);
  EXPECT_EQ(Statuses(server), (std::vector<int>{0, 200, 0, 500, 200}));
  EXPECT_EQ(HttpGet(server.BaseUrl() + "/__test/faults").body, "fail=0 drop=0 stall=0\n");
}

// A stalled request gets no reply while the client waits; once the client has given
// up, the server serves the next one.
TEST(FaultTest, AStalledRequestIsNeverAnsweredAndTheServerGoesOn) {
  RefServer server;
  // Sets a stall count of one. The one-second timeout lets the client give up on the stalled
  // request.
  server.SetFaults(-1, -1, 1);
  const std::string url = CatalogueUrl(server, "op=trouver_album&nom=x");
  EXPECT_FALSE(HttpGet(url, std::chrono::seconds(1)).answered);
  EXPECT_EQ(HttpGet(url).status, 200);
  EXPECT_EQ(Statuses(server), (std::vector<int>{0, 200}));
  EXPECT_EQ(HttpGet(server.BaseUrl() + "/__test/faults").body, "fail=0 drop=0 stall=0\n");
}

// The state of a connection attempt to 127.0.0.1:port after a wait of `wait_ms`:
// 0 still waiting for the handshake, else the poll events (writable, error).
int ConnectionAttempt(int port, int wait_ms) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  pollfd attempt{fd, POLLOUT, 0};
  const int events = poll(&attempt, 1, wait_ms) == 1 ? attempt.revents : 0;
  close(fd);
  return events;
}

// Two waits, 1.5 s and 0.5 s, both end with the handshake still pending. An HTTP client also times
// out on that port, and normal requests still get their answer afterwards.
TEST(FaultTest, TheStalledPortNeverCompletesAConnectionAndTheServerGoesOn) {
  RefServer server;
  const int port = server.StalledPort();
  EXPECT_EQ(server.StalledPort(), port);  // one port for the server's life
  EXPECT_EQ(ConnectionAttempt(port, 1500), 0);
  EXPECT_EQ(ConnectionAttempt(port, 500), 0);
  EXPECT_FALSE(HttpGet("http://127.0.0.1:" + std::to_string(port) + "/", std::chrono::seconds(1)).answered);
  EXPECT_EQ(HttpGet(CatalogueUrl(server, "op=trouver_album&nom=x")).status, 200);
  // The server's own port completes at once.
  EXPECT_EQ(ConnectionAttempt(server.port(), 1500), POLLOUT);
}

// The injected 500 leaves the cover attribute empty in the catalogue XML; the same body then
// succeeds with "1".
TEST(FaultTest, AFailedUploadStoresNothing) {
  RefServer server({.seed = "album A\n", .fail = 1});
  const std::string body = MultipartBody({{"id_album", "1"}, {"file", "x", "a.jpg"}});
  EXPECT_EQ(HttpPost(CoverUploadUrl(server), kMultipartType, body).status, 500);
  EXPECT_NE(server.CatalogueXml().find("jaquette=\"\""), std::string::npos);
  EXPECT_EQ(HttpPost(CoverUploadUrl(server), kMultipartType, body).body, "1");
}

TEST(FaultTest, LogKeepsMethodTargetVersionHeadersAndRawBody) {
  RefServer server;
  // The length is given explicitly so the embedded NUL and the bytes after it stay part of the
  // 17-byte body.
  const std::string binary = std::string("QMREQ 1 2\n\0\xFF\r\n--x", 17);
  HttpGet(CatalogueUrl(server, "op=trouver_album&nom=%E9t%E9&rand=12"));
  HttpPost(TrackUploadUrl(server), "multipart/form-data; boundary=x", binary);
  HttpGet(server.BaseUrl() + "/__test/faults");  // test paths are not logged

  const std::vector<qm::test::LoggedRequest> log = server.Requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].target,
            "/application/ripper/audio_fonction_ripper.php?op=trouver_album&nom=%E9t%E9&rand=12");
  // The version is HTTP/1.0 because the test client forces it, and the target keeps its percent
  // escapes as sent.
  EXPECT_EQ(log[0].version, "HTTP/1.0");
  EXPECT_EQ(log[0].body, "");
  EXPECT_EQ(log[1].method, "POST");
  EXPECT_EQ(log[1].body, binary);
  EXPECT_EQ(log[1].full_body_length, binary.size());
  // The lowercase lookup finds the header the client sent as "Content-Type", so header names match
  // regardless of case. No REMOTE_ADDR header is added to the log.
  EXPECT_EQ(log[1].Header("content-type"), "multipart/form-data; boundary=x");
  EXPECT_EQ(log[1].Header("Content-Length"), std::to_string(binary.size()));
  EXPECT_FALSE(log[1].HasHeader("REMOTE_ADDR"));

  server.ClearRequests();
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace qm::refserver::test
