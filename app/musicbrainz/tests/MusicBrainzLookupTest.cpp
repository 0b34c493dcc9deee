// The web service lookup and the cover fetch against the reference server on loopback.
#include "app/musicbrainz/MusicBrainzLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "app/catalogue/tests/support/RecordingWindow.h"
#include "app/cddb/CddbLookup.h"
#include "app/musicbrainz/CoverArt.h"
#include "common/TextCodec.h"
#include "tests/support/RefServer.h"
#include "tests/support/TestSupport.h"

namespace qm::musicbrainz {
namespace {

using namespace std::chrono_literals;

constexpr char kDiscId[] = "vui2Pli1.z4qPJul4gKWGQ1P9Ts-";
constexpr char kFirst[] = "0f1e2d3c-4b5a-6978-8a9b-acbdcedf0123";
constexpr char kSecond[] = "11111111-2222-3333-4444-555555555555";
constexpr char kUserAgent[] = "User-Agent: QuavermillRipper/4.0.0.5 ( ops@example.org )";

std::string ReleaseJson(const std::string& mbid, const std::string& title, const std::string& date) {
  return R"({"id": ")" + mbid + R"(", "title": ")" + title + R"(", "date": ")" + date +
         R"(", "country": "FR", "artist-credit": [{"name": "Les Ogres", "joinphrase": ""}],
            "media": [{"position": 1, "format": "CD", "discs": [{"id": ")" + kDiscId +
         R"("}], "tracks": [{"position": 1, "title": "Un"}, {"position": 2, "title": "Deux"}]}]})";
}

std::string Releases(const std::vector<std::string>& releases) {
  std::string list;
  for (const auto& r : releases) list += (list.empty() ? "" : ",") + r;
  return R"({"releases": [)" + list + "]}";
}

class ScriptedChooser : public cddb::AlbumChooser {
 public:
  int ChoisirAlbum(const std::vector<std::u16string>& titres) override {
    shown.push_back(titres);
    return answer;
  }
  int answer = -1;
  std::vector<std::vector<std::u16string>> shown;
};

// A clock that only moves when waited on: the spacing's waits are read, never timed.
class FakeClock : public catalogue::RequestClock {
 public:
  TimePoint Now() override { return now; }
  void Wait(std::chrono::milliseconds duration) override {
    waits.push_back(duration);
    now += duration;
  }
  TimePoint now{};
  std::vector<std::chrono::milliseconds> waits;
};

class MusicBrainzLookupTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("QM_RETRY_PAUSE_MS", "1", 1); }

  void Serve(const std::string& document, int spacing_ms = 0) {
    std::filesystem::create_directories(folder_.path() / "discid");
    std::filesystem::create_directories(folder_.path() / "covers");
    test::WriteFile(folder_.path() / "discid" / (std::string(kDiscId) + ".json"), document);
    server_ = std::make_unique<test::RefServer>(
        test::RefServerOptions{.musicbrainz_dir = folder_.path(), .mb_spacing_ms = spacing_ms});
  }

  bool Lookup(cddb::Album& album, catalogue::RequestSpacing& spacing,
              std::optional<std::string>* edition = nullptr) {
    MusicBrainzLookup lookup(transport_, chooser_, spacing, server_->BaseUrl(), kDiscId,
                             kUserAgent);
    const bool found = lookup.Rechercher(album);
    if (edition != nullptr) *edition = lookup.EditionRetenue();
    return found;
  }

  bool Logged(std::u16string_view start) const {
    return std::any_of(window_.log.begin(), window_.log.end(),
                       [&](const std::u16string& line) { return line.starts_with(start); });
  }

  test::TempDir home_;
  test::TempDir folder_;
  test::RecordingWindow window_;
  catalogue::CancelSignal cancel_;
  catalogue::Transport transport_{home_.path(), window_, window_, cancel_};
  ScriptedChooser chooser_;
  FakeClock clock_;
  catalogue::RequestSpacing spacing_{1000ms, clock_};
  std::unique_ptr<test::RefServer> server_;
};

TEST_F(MusicBrainzLookupTest, OneReleaseFillsTheAlbumAndTheRequestNamesTheProgram) {
  Serve(Releases({ReleaseJson(kFirst, "Été 85", "1985-06-21")}));
  cddb::Album album;
  album.genre = u"Chanson";
  std::optional<std::string> edition;
  ASSERT_TRUE(Lookup(album, spacing_, &edition));
  EXPECT_EQ(album.nom_album, u"Été 85");
  EXPECT_EQ(album.artiste, u"Les Ogres");
  EXPECT_EQ(album.date_edition, u"1985");
  EXPECT_EQ(album.genre, u"");
  EXPECT_EQ(album.liste_pistes, (std::vector<std::u16string>{u"Un", u"Deux"}));
  EXPECT_EQ(edition, kFirst);
  EXPECT_TRUE(chooser_.shown.empty());

  const auto requests = server_->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target,
            std::string("/ws/2/discid/") + kDiscId + "?inc=artist-credits+recordings&fmt=json");
  EXPECT_EQ("User-Agent: " + requests[0].Header("User-Agent"), kUserAgent);
  EXPECT_TRUE(Logged(u"Requete : " + text::DecodeUtf8(server_->BaseUrl()) + u"/ws/2/discid/"));
  EXPECT_TRUE(Logged(u"Retour : HTTP 200, "));
}

TEST(UserAgentTest, NamesTheProgramItsVersionAndAContactOnOneLine) {
  EXPECT_EQ(EnTeteUserAgent("4.0.0.5", "ops@example.org"), kUserAgent);
  EXPECT_EQ(EnTeteUserAgent("4.0.0.5", "ops\r\nX-Injected: 1"),
            "User-Agent: QuavermillRipper/4.0.0.5 ( ops  X-Injected: 1 )");
}

TEST_F(MusicBrainzLookupTest, SeveralReleasesGoThroughTheChooserAndACancelTakesNone) {
  Serve(Releases({ReleaseJson(kFirst, "Été 85", "1985"), ReleaseJson(kSecond, "Réédition", "2004-05")}));
  chooser_.answer = 1;
  cddb::Album album;
  std::optional<std::string> edition;
  ASSERT_TRUE(Lookup(album, spacing_, &edition));
  ASSERT_EQ(chooser_.shown.size(), 1u);
  EXPECT_EQ(chooser_.shown[0], (std::vector<std::u16string>{u"Les Ogres / Été 85 (FR, 1985, CD)",
                                                            u"Les Ogres / Réédition (FR, 2004, CD)"}));
  EXPECT_EQ(album.nom_album, u"Réédition");
  EXPECT_EQ(edition, kSecond);

  chooser_.answer = -1;
  cddb::Album untouched;
  untouched.nom_album = u"avant";
  EXPECT_FALSE(Lookup(untouched, spacing_, &edition));
  EXPECT_EQ(untouched.nom_album, u"avant");
  EXPECT_EQ(edition, std::nullopt);
}

TEST_F(MusicBrainzLookupTest, AnUnknownDiscAHostileAnswerAndAnAbsentServiceFindNothing) {
  Serve("{\"releases\": [{\"id\": \"../../x\", \"title\": \"T\", \"media\": []}]}");
  cddb::Album album;
  EXPECT_FALSE(Lookup(album, spacing_));
  EXPECT_TRUE(Logged(kRefusedReplyMessage));

  std::filesystem::remove(folder_.path() / "discid" / (std::string(kDiscId) + ".json"));
  EXPECT_FALSE(Lookup(album, spacing_));
  EXPECT_TRUE(Logged(u"Retour : HTTP 404, "));
  EXPECT_EQ(window_.log.back(), u"Aucun album ne correspond");

  window_.cancel_when_waiting = &cancel_;  // an absent service must not be waited for
  MusicBrainzLookup absent(transport_, chooser_, spacing_,
                           "http://" + test::UnresolvableHostName(), kDiscId, kUserAgent);
  EXPECT_FALSE(absent.Rechercher(album));
  EXPECT_TRUE(Logged(cddb::kUnreachableMessage));
  EXPECT_EQ(album.nom_album, u"");
}

TEST_F(MusicBrainzLookupTest, EveryAttemptWaitsASecondAfterTheEndOfThePreviousOne) {
  Serve(Releases({ReleaseJson(kFirst, "Été 85", "1985")}));
  server_->SetFaults(/*fail=*/1, /*drop=*/0);
  cddb::Album album;
  ASSERT_TRUE(Lookup(album, spacing_));  // a failed attempt, then its retry
  ASSERT_TRUE(Lookup(album, spacing_));
  EXPECT_EQ(clock_.waits, (std::vector<std::chrono::milliseconds>{1000ms, 1000ms}));

  clock_.now += 400ms;  // time passed since: only the rest is waited
  ASSERT_TRUE(Lookup(album, spacing_));
  clock_.now += 5s;
  ASSERT_TRUE(Lookup(album, spacing_));
  EXPECT_EQ(clock_.waits, (std::vector<std::chrono::milliseconds>{1000ms, 1000ms, 600ms}));

  std::vector<int> statuses;
  for (const auto& r : server_->Requests()) statuses.push_back(r.status);
  EXPECT_EQ(statuses, (std::vector<int>{500, 200, 200, 200, 200}));
}

TEST_F(MusicBrainzLookupTest, TheProgramsSpacingKeepsAServiceThatCountsFromRefusing) {
  Serve(Releases({ReleaseJson(kFirst, "Été 85", "1985")}), /*spacing_ms=*/1000);
  cddb::Album album;
  catalogue::RequestSpacing& spacing = EspacementMusicBrainz();
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Lookup(album, spacing));
  std::vector<int> statuses;
  for (const auto& r : server_->Requests()) statuses.push_back(r.status);
  EXPECT_EQ(statuses, (std::vector<int>{200, 200}));
}

TEST_F(MusicBrainzLookupTest, TheFrontCoverIsFetchedThroughTheArchivesRedirection) {
  Serve(Releases({}));
  test::WriteFile(folder_.path() / "covers" / (std::string(kFirst) + ".jpg"), "picture bytes");
  EXPECT_EQ(TelechargerJaquette(transport_, server_->BaseUrl(), kFirst, kUserAgent),
            "picture bytes");
  EXPECT_EQ(TelechargerJaquette(transport_, server_->BaseUrl(), kSecond, kUserAgent),
            std::nullopt);
  std::vector<std::pair<std::string, int>> seen;
  for (const auto& r : server_->Requests()) seen.emplace_back(r.target, r.status);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{
                      {std::string("/release/") + kFirst + "/front-500", 307},
                      {std::string("/covers/") + kFirst + ".jpg", 200},
                      {std::string("/release/") + kSecond + "/front-500", 404}}));
  EXPECT_TRUE(window_.messages.empty());
}

}  // namespace
}  // namespace qm::musicbrainz
