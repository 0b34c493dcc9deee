// The server against clients that send slowly or not at all: they must not
// hold up anyone else, and they are cut off once they fall behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RefServer.h"
#include "tests/support/Until.h"
#include "tools/refserver/tests/HttpTestClient.h"
#include "tools/refserver/tests/RefServerTestUtil.h"

namespace qm::refserver::test {
namespace {

using namespace std::chrono_literals;
using qm::test::RefServer;

constexpr char kUploadHead[] =
    "POST /application/ripper/audio_fonction_ripper_upl.php HTTP/1.0\r\n";

TEST(SlowClientTest, ConnectionsThatDribbleTheirHeadDoNotHoldUpASearch) {
  // More dribblers than the server has workers, each sending a byte every two
  // seconds and given a whole minute for its head.
  RefServer server(
      {.seed = "album Les Quatre Saisons\n", .extra_args = {"--head-timeout-ms", "60000"}});
  const std::string head = "GET /application/ripper/audio_fonction_ripper.php HTTP/1.0\r\n";
  std::vector<std::unique_ptr<RawConnection>> dribblers;
  for (int i = 0; i < 24; ++i) dribblers.push_back(std::make_unique<RawConnection>(server.port()));
  std::atomic<bool> done{false};
  std::atomic<size_t> dribbled{0};  // bytes of the head each dribbler has sent
  std::thread dribbling([&] {
    for (size_t at = 0; !done && at < head.size(); ++at) {
      for (auto& d : dribblers) d->Send(head.substr(at, 1));
      dribbled = at + 1;
      for (int i = 0; i < 20 && !done; ++i) std::this_thread::sleep_for(100ms);
    }
  });
  // Every dribbler is in the middle of its head.
  ASSERT_TRUE(qm::test::Until([&] { return dribbled >= 2; }, 30s)) << "the dribblers' second byte";

  // Held up by the dribblers, the search would wait for one of them to be cut off, a
  // minute from now: half of that is time enough for a busy machine.
  const HttpReply reply =
      HttpGet(CatalogueUrl(server, "op=trouver_album&nom=saisons"), std::chrono::seconds(30));
  EXPECT_TRUE(reply.answered);
  EXPECT_EQ(ParseAlbumList(reply.body).size(), 1u);
  for (auto& d : dribblers) EXPECT_FALSE(d->ClosedByServer(0ms));
  done = true;
  dribbling.join();
}

TEST(SlowClientTest, AHeadOrABodyThatComesTooSlowlyIsCutOff) {
  RefServer server({.seed = "album A\n",
                    .extra_args = {"--head-timeout-ms", "1000", "--body-grace-ms", "500",
                                   "--min-body-rate", "16384"}});
  const std::string body = MultipartBody({{"id_album", "1"},
                                          {"num_piste", "1"},
                                          {"filename", "T"},
                                          {"file", std::string(100000, 'x'), "t.mp3"}});
  const std::string complete_head = std::string(kUploadHead) + "Content-Type: " + kMultipartType +
                                    "\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\n\r\n";
  const struct {
    const char* what;
    std::string sent_at_once;
    std::string dribbled;
  } cases[] = {
      // At a byte every 100 ms, the head would take half a minute.
      {"head", "", complete_head},
      // At 100 bytes every 100 ms, 1 KB/s, the body would take nearly two minutes.
      {"body", complete_head, body},
  };
  for (const auto& c : cases) {
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.Send(c.sent_at_once));
    const size_t step = c.dribbled == body ? 100 : 1;
    size_t sent = 0;
    while (sent < c.dribbled.size() && !connection.ClosedByServer(100ms)) {
      connection.Send(c.dribbled.substr(sent, step));
      sent += step;
    }
    EXPECT_LT(sent, c.dribbled.size()) << c.what;
  }
  EXPECT_EQ(server.CatalogueXml().find("<piste"), std::string::npos);
}

}  // namespace
}  // namespace qm::refserver::test
