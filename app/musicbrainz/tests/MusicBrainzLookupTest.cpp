// The web service lookup and the cover fetch against the reference server on loopback.
#include "app/musicbrainz/MusicBrainzLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/catalogue/tests/support/RecordingWindow.h"
#include "app/cddb/CddbLookup.h"
#include "app/musicbrainz/CoverArt.h"
#include "common/TextCodec.h"
#include "tests/support/RefServer.h"
#include "tests/support/TestSupport.h"

namespace qm::musicbrainz {
namespace {

using namespace std::chrono_literals;

// The disc id the reference server answers for, from discid/<id>.json.
constexpr char kDiscId[] = "vui2Pli1.z4qPJul4gKWGQ1P9Ts-";
constexpr char kFirst[] = "0f1e2d3c-4b5a-6978-8a9b-acbdcedf0123";
constexpr char kSecond[] = "11111111-2222-3333-4444-555555555555";
constexpr char kUserAgent[] = "User-Agent: QuavermillRipper/4.0.0.5 ( ops@example.org )";

// One release holding kDiscId on its first CD medium with tracks Un and Deux. The title and date
// are spliced in raw, so they must not contain quotes.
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

// Records each list of lines shown and returns `answer`. The tests below use -1 as a cancel, which
// takes no release.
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
  // Advancing `now` by the wait lets RequestSpacing see the time pass without the test sleeping.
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

  // The document is written where the server's musicbrainz_dir serves disc id answers. The covers
  // folder is for the cover test. Each call replaces the server.
  void Serve(const std::string& document, int spacing_ms = 0) {
    std::filesystem::create_directories(folder_.path() / "discid");
    std::filesystem::create_directories(folder_.path() / "covers");
    test::WriteFile(folder_.path() / "discid" / (std::string(kDiscId) + ".json"), document);
    server_ = std::make_unique<test::RefServer>(
        test::RefServerOptions{.musicbrainz_dir = folder_.path(), .mb_spacing_ms = spacing_ms});
  }

  // A fresh lookup is built on each call, but `spacing` is passed in and outlives it. The waits
  // between calls therefore carry over from one lookup to the next.
  bool Lookup(cddb::Album& album, catalogue::RequestSpacing& spacing,
              std::optional<std::string>* edition = nullptr) {
    MusicBrainzLookup lookup(transport_, chooser_, spacing, server_->BaseUrl(), kDiscId,
                             kUserAgent);
    const bool found = lookup.Rechercher(album);
    if (edition != nullptr) *edition = lookup.EditionRetenue();
    return found;
  }

  // The lookup of `disc_id` on a server that answers from `folder`.
  bool LookupIn(const std::filesystem::path& folder, const std::string& disc_id, cddb::Album& album,
                std::optional<std::string>* edition = nullptr) {
    // Serves the given folder with no server-side spacing, using the fixture's fake-clock spacing.
    server_ = std::make_unique<test::RefServer>(
        test::RefServerOptions{.musicbrainz_dir = folder, .mb_spacing_ms = 0});
    MusicBrainzLookup lookup(transport_, chooser_, spacing_, server_->BaseUrl(), disc_id,
                             kUserAgent);
    const bool found = lookup.Rechercher(album);
    if (edition != nullptr) *edition = lookup.EditionRetenue();
    return found;
  }

  // True when any logged line begins with `start`.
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
  // One second between requests, measured on the fake clock.
  catalogue::RequestSpacing spacing_{1000ms, clock_};
  std::unique_ptr<test::RefServer> server_;
};

// One release is taken without asking the chooser. The album's genre is cleared, since none is
// filled from the answer. The single request asks for artist credits and recordings in JSON, and
// both it and its status are logged.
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
  // Header gives the value only, so the name is put back before comparing with the full line.
  EXPECT_EQ("User-Agent: " + requests[0].Header("User-Agent"), kUserAgent);
  EXPECT_TRUE(Logged(u"Requete : " + text::DecodeUtf8(server_->BaseUrl()) + u"/ws/2/discid/"));
  EXPECT_TRUE(Logged(u"Retour : HTTP 200, "));
}

TEST(UserAgentTest, NamesTheProgramItsVersionAndAContactOnOneLine) {
  EXPECT_EQ(EnTeteUserAgent("4.0.0.5", "ops@example.org"), kUserAgent);
  // The carriage return and line feed each become a space, so a contact cannot start a second
  // header line.
  EXPECT_EQ(EnTeteUserAgent("4.0.0.5", "ops\r\nX-Injected: 1"),
            "User-Agent: QuavermillRipper/4.0.0.5 ( ops  X-Injected: 1 )");
}

// With two releases, the chooser is shown one edition line per release and answers 1, so the
// second release fills the album. On a cancel, the album keeps its earlier title and no edition is
// retained.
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

// A release id that is a path gets the whole answer refused, which is logged. A missing answer
// gives HTTP 404 and ends with "Aucun album ne correspond". An unresolvable host is reported as
// unreachable, and the album is left untouched throughout.
TEST_F(MusicBrainzLookupTest, AnUnknownDiscAHostileAnswerAndAnAbsentServiceFindNothing) {
  Serve(std::string(R"({"releases": [{"id": "../../x", "title": "T", "media": [{"discs": [{"id": ")") +
        kDiscId + R"("}], "tracks": []}]}]})");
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

// The server fails the first request with 500. That lookup returns false, and the five statuses
// show it is not retried. Lookups 2 and 3 each wait 1000 ms. After 400 ms have passed, the fourth
// waits only 600 ms. After 5 s, the fifth waits nothing.
TEST_F(MusicBrainzLookupTest, EveryAttemptWaitsASecondAfterTheEndOfThePreviousOne) {
  Serve(Releases({ReleaseJson(kFirst, "Été 85", "1985")}));
  server_->SetFaults(/*fail=*/1, /*drop=*/0);
  cddb::Album album;
  EXPECT_FALSE(Lookup(album, spacing_));  // one failed attempt: the service is skipped
  ASSERT_TRUE(Lookup(album, spacing_));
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

// The server is set to space requests by 1000 ms. Two lookups through the program-wide spacing, on
// the real clock, both get 200.
TEST_F(MusicBrainzLookupTest, TheProgramsSpacingKeepsAServiceThatCountsFromRefusing) {
  Serve(Releases({ReleaseJson(kFirst, "Été 85", "1985")}), /*spacing_ms=*/1000);
  cddb::Album album;
  catalogue::RequestSpacing& spacing = EspacementMusicBrainz();
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Lookup(album, spacing));
  std::vector<int> statuses;
  for (const auto& r : server_->Requests()) statuses.push_back(r.status);
  EXPECT_EQ(statuses, (std::vector<int>{200, 200}));
}

// The front cover request is answered 307 and followed to the picture. A release without a cover
// gets 404, which gives nullopt, and no message is shown to the user in either case.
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

// The reference server's sample answers, shaped as the live service writes them.
const std::filesystem::path kSamples = test::SourcePath("tools/refserver/sample/musicbrainz");
// The sample disc of the diagnostics (CDDB 920a200b), on a CD + DVD release.
constexpr char kSampleDisc[] = "e6MvOr_DtGVOllY_ESevA07FY_I-";
// A disc the service knows only as a CD stub.
constexpr char kStubDisc[] = "fBjpGnkUEx.Q9RI738jCR7WxqxI-";

// The sample release holds a CD and a DVD, and the titles come from the CD's medium: 11 tracks.
TEST_F(MusicBrainzLookupTest, ACdPlusDvdReleaseGivesTheCdsTitles) {
  cddb::Album album;
  std::optional<std::string> edition;
  ASSERT_TRUE(LookupIn(kSamples, kSampleDisc, album, &edition));
  EXPECT_EQ(album.nom_album, u"Les Quatre Saisons");
  EXPECT_EQ(album.artiste, u"Antonio Vivaldi ; Ensemble des Remparts");
  EXPECT_EQ(album.date_edition, u"2004");
  ASSERT_EQ(album.liste_pistes.size(), 11u);
  EXPECT_EQ(album.liste_pistes[0], u"Le Printemps : Allegro");
  EXPECT_EQ(album.liste_pistes[10], u"L’Hiver : Largo – Allegro");
  EXPECT_EQ(edition, "3b7c1f2e-8d4a-4e6b-9c5d-2a1f0e9d8c7b");
  EXPECT_TRUE(Logged(u"Album trouvé"));
  EXPECT_FALSE(Logged(kRefusedReplyMessage));
}

// A stub gives the title, artist and tracks and clears the date and genre set earlier. It is read
// from the single disc id request.
TEST_F(MusicBrainzLookupTest, ADiscKnownOnlyAsAStubGetsTheStubsTitlesLoggedAsSuch) {
  cddb::Album album;
  album.date_edition = u"1999";
  album.genre = u"Rock";
  std::optional<std::string> edition;
  ASSERT_TRUE(LookupIn(kSamples, kStubDisc, album, &edition));
  EXPECT_EQ(album.nom_album, u"Chansons de la cave");
  EXPECT_EQ(album.artiste, u"Les Musiciens du Quai");
  EXPECT_EQ(album.liste_pistes,
            (std::vector<std::u16string>{u"La Cave", u"Le Quai / version longue", u"Rappel"}));
  EXPECT_EQ(album.date_edition, u"");
  EXPECT_EQ(album.genre, u"");
  EXPECT_EQ(edition, std::nullopt);  // a stub has no release, so no cover
  EXPECT_TRUE(Logged(kStubFoundMessage));
  const auto requests = server_->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target.find("cdstubs"), std::string::npos);  // stubs are asked for
}

// A box of 601 media is read with a remark rather than refused. It has a 150-track medium of
// 5000-byte titles, plus another release with a 5000-byte title. The CD's 11 tracks are still
// read, and the partly-read message carries the media remark.
TEST_F(MusicBrainzLookupTest, ABoxSetAndOversizedFieldsElsewhereAreReadWithARemark) {
  using nlohmann::json;
  json document = json::parse(test::ReadFile(kSamples / "discid" / (std::string(kSampleDisc) + ".json")));
  json& release = document["releases"][0];
  // A box of 601 media: the CD first, then a medium of 150 tracks and DVDs.
  json& media = release["media"];
  json long_medium = media[0];
  long_medium["discs"] = json::array();
  long_medium["tracks"] = json::array();
  for (int i = 1; i <= 150; ++i) {
    long_medium["tracks"].push_back({{"position", i}, {"title", std::string(5000, 'x')}});
  }
  media.push_back(long_medium);
  while (media.size() < 601) media.push_back(media[1]);
  // Another release, its title far past the bound, not holding the disc.
  json other = release;
  other["title"] = std::string(5000, 'y');
  // This release lists only a medium without the disc, so its long title is only searched and
  // never held to the text bound.
  other["media"] = json::array({media[1]});
  document["releases"].push_back(other);
  test::TempDir folder;
  std::filesystem::create_directories(folder / "discid");
  test::WriteFile(folder / "discid" / (std::string(kSampleDisc) + ".json"), document.dump());

  cddb::Album album;
  ASSERT_TRUE(LookupIn(folder.path(), kSampleDisc, album));
  EXPECT_EQ(album.liste_pistes.size(), 11u);
  EXPECT_TRUE(Logged(std::u16string(kPartlyReadReplyMessage) +
                     u"l'édition n° 1 a 601 supports : seuls les 500 premiers sont lus"));
  EXPECT_FALSE(Logged(kRefusedReplyMessage));
}

}  // namespace
}  // namespace qm::musicbrainz
