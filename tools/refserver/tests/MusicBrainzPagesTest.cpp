// The MusicBrainz web service and Cover Art Archive pages over loopback.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/RefServer.h"
#include "tests/support/TestSupport.h"
#include "tools/refserver/tests/HttpTestClient.h"

namespace qm::refserver::test {
namespace {

using qm::test::RefServer;
using qm::test::TempDir;
using qm::test::WriteFile;

// Disc id and release MBID that name the files the fixture writes; the tests use them only as keys
// into that folder.
constexpr char kDiscId[] = "vui2Pli1.z4qPJul4gKWGQ1P9Ts-";
constexpr char kMbid[] = "0f1e2d3c-4b5a-6978-8a9b-acbdcedf0123";

// Lays out the folder the server reads its MusicBrainz answers from: discid/<id>.json holds a
// reply body sent back as it is, and covers/<mbid>.jpg holds a cover. It is built in the
// constructor, so the files exist before any test starts a server.
class MusicBrainzPagesTest : public ::testing::Test {
 protected:
  MusicBrainzPagesTest() {
    std::filesystem::create_directories(folder_ / "discid");
    std::filesystem::create_directories(folder_ / "covers");
    WriteFile(folder_ / "discid" / (std::string(kDiscId) + ".json"), R"({"releases": []})");
    WriteFile(folder_ / "covers" / (std::string(kMbid) + ".jpg"), "jpeg bytes");
  }

  TempDir folder_;
};

TEST_F(MusicBrainzPagesTest, DiscIdsAndCoversAreAnsweredFromTheFolder) {
  // A spacing of 0 lets the requests below follow one another at once without the 503 that the
  // next test provokes.
  RefServer server({.musicbrainz_dir = folder_.path(), .mb_spacing_ms = 0});
  const std::string ws = server.BaseUrl() + "/ws/2/discid/";
  const HttpReply known = HttpGet(ws + kDiscId + "?inc=artist-credits+recordings&fmt=json");
  EXPECT_EQ(known.status, 200);
  EXPECT_EQ(known.content_type, "application/json");
  EXPECT_EQ(known.body, R"({"releases": []})");
  // An id with no file, or one whose encoded or literal ".." would lead out of discid/, gets the
  // same 404 and JSON error body.
  for (const std::string& id : {std::string("unknownDiscId0000000000000-"), std::string("..%2Fsecret"),
                                std::string("a/../../secret")}) {
    const HttpReply unknown = HttpGet(ws + id + "?fmt=json");
    EXPECT_EQ(unknown.status, 404) << id;
    EXPECT_EQ(unknown.body, R"({"error": "Not Found"})") << id;
  }

  const std::string release = server.BaseUrl() + "/release/";
  // A release whose cover exists answers front-500 with 307, and the file itself is served under
  // /covers/; an unknown MBID or any page other than front-500 gives 404.
  EXPECT_EQ(HttpGet(release + kMbid + "/front-500").status, 307);
  EXPECT_EQ(HttpGet(server.BaseUrl() + "/covers/" + kMbid + ".jpg").body, "jpeg bytes");
  EXPECT_EQ(HttpGet(release + "11111111-2222-3333-4444-555555555555/front-500").status, 404);
  EXPECT_EQ(HttpGet(release + kMbid + "/back").status, 404);
}

TEST_F(MusicBrainzPagesTest, RequestsCloserThanTheSpacingAreRefusedAsTheServiceDoes) {
  // A 60-second spacing puts the second request inside the window however slow the machine is.
  RefServer server({.musicbrainz_dir = folder_.path(), .mb_spacing_ms = 60000});
  const std::string url = server.BaseUrl() + "/ws/2/discid/" + kDiscId + "?fmt=json";
  EXPECT_EQ(HttpGet(url).status, 200);
  EXPECT_EQ(HttpGet(url).status, 503);
  // The archive's pages are not counted.
  EXPECT_EQ(HttpGet(server.BaseUrl() + "/release/" + kMbid + "/front-500").status, 307);
}

}  // namespace
}  // namespace qm::refserver::test
