// Reading the web service's disc id answer: the releases that hold the disc, and the
// documents refused whole.
#include "app/musicbrainz/DiscIdReply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::musicbrainz {
namespace {

constexpr char kDiscId[] = "vui2Pli1.z4qPJul4gKWGQ1P9Ts-";
constexpr char kMbid[] = "0f1e2d3c-4b5a-6978-8a9b-acbdcedf0123";
constexpr char kOtherMbid[] = "11111111-2222-3333-4444-555555555555";

// Two releases: the first holds the disc on its second medium (tracks listed out of
// order), the second on its only medium, without date, country or format; a third
// holds another disc.
const char kTwoReleases[] = R"({
  "id": "vui2Pli1.z4qPJul4gKWGQ1P9Ts-", "sectors": 194550,
  "releases": [
    {"id": "0f1e2d3c-4b5a-6978-8a9b-acbdcedf0123", "title": "Été\n85", "date": "1985-06-21",
     "country": "FR",
     "artist-credit": [{"name": "Les Ogres", "joinphrase": " & "}, {"name": "Barback"}],
     "media": [
       {"position": 1, "format": "CD", "discs": [{"id": "another"}],
        "tracks": [{"position": 1, "number": "1", "title": "Ailleurs", "length": 1000}]},
       {"position": 2, "format": "CD", "discs": [{"id": "vui2Pli1.z4qPJul4gKWGQ1P9Ts-"}],
        "tracks": [{"position": 2, "number": "2", "title": "Deux", "length": null},
                   {"position": 1, "number": "1", "title": "Un", "length": 2000}]}]},
    {"id": "11111111-2222-3333-4444-555555555555", "title": "Réédition", "date": null,
     "country": null, "artist-credit": [{"name": "Les Ogres", "joinphrase": ""}],
     "media": [{"position": 1, "format": null, "discs": [{"id": "vui2Pli1.z4qPJul4gKWGQ1P9Ts-"}],
                "tracks": [{"position": 1, "title": "Un"}]}]},
    {"id": "99999999-2222-3333-4444-555555555555", "title": "Autre",
     "media": [{"position": 1, "discs": [{"id": "nope"}], "tracks": []}]}
  ]})";

TEST(DiscIdReplyTest, ReadsTheReleasesThatHoldTheDiscWithTheirMediumsTitlesInOrder) {
  const DiscIdReply reply = LireReponseDiscId(kTwoReleases, kDiscId);
  ASSERT_EQ(reply.refus, "");
  ASSERT_EQ(reply.releases.size(), 2u);
  const Release& first = reply.releases[0];
  EXPECT_EQ(first.mbid, kMbid);
  EXPECT_EQ(first.titre, u"Été 85");  // the line break made a space
  EXPECT_EQ(first.artiste, u"Les Ogres & Barback");
  EXPECT_EQ(first.annee, u"1985");
  EXPECT_EQ(first.pistes, (std::vector<std::u16string>{u"Un", u"Deux"}));
  EXPECT_EQ(LigneEdition(first), u"Les Ogres & Barback / Été 85 (FR, 1985, CD)");

  const Release& second = reply.releases[1];
  EXPECT_EQ(second.mbid, kOtherMbid);
  EXPECT_EQ(second.annee, u"");
  EXPECT_EQ(LigneEdition(second), u"Les Ogres / Réédition");
}

TEST(DiscIdReplyTest, AYearIsTakenOnlyFromADateThatStartsWithFourDigits) {
  for (const auto& [date, year] : std::vector<std::pair<std::string, std::u16string>>{
           {"2004", u"2004"}, {"2004-05", u"2004"}, {"", u""}, {"04-05-06", u""}, {"abcd", u""}}) {
    const std::string doc = R"({"releases": [{"id": ")" + std::string(kMbid) +
                            R"(", "title": "T", "date": ")" + date +
                            R"(", "media": [{"discs": [{"id": ")" + kDiscId +
                            R"("}], "tracks": []}]}]})";
    const DiscIdReply reply = LireReponseDiscId(doc, kDiscId);
    ASSERT_EQ(reply.releases.size(), 1u) << date << " " << reply.refus;
    EXPECT_EQ(reply.releases[0].annee, year) << date;
  }
}

// A release holding the disc, with `tracks` as its medium's track list and `extra`
// added to the release's fields.
std::string Document(const std::string& tracks, const std::string& extra = "",
                     const std::string& id = kMbid) {
  return R"({"releases": [{"id": ")" + id + R"(", "title": "T")" + extra +
         R"(, "media": [{"discs": [{"id": ")" + kDiscId + R"("}], "tracks": )" + tracks + "}]}]}";
}

TEST(DiscIdReplyTest, HostileOrMalformedDocumentsAreRefusedWholeWithAReason) {
  std::string deep(5000, '[');
  std::string many_tracks = "[";
  for (int i = 1; i <= 100; ++i) {
    many_tracks += (i > 1 ? "," : "") + std::string(R"({"position": )") + std::to_string(i) +
                   R"(, "title": "t"})";
  }
  many_tracks += "]";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"truncated", std::string(kTwoReleases).substr(0, 200)},
      {"empty", ""},
      {"not an object", "[1, 2]"},
      {"no releases", R"({"error": "Not Found"})"},
      {"releases not a list", R"({"releases": {"id": 1}})"},
      {"release not an object", R"({"releases": ["x"]})"},
      {"id that is a path", Document("[]", "", "../../../../etc/passwd")},
      {"upper-case id", Document("[]", "", "0F1E2D3C-4B5A-6978-8A9B-ACBDCEDF0123")},
      {"title a number", R"({"releases": [{"id": ")" + std::string(kMbid) +
                             R"(", "title": 5, "media": []}]})"},
      {"no media", R"({"releases": [{"id": ")" + std::string(kMbid) + R"(", "title": "T"}]})"},
      {"track without title", Document(R"([{"position": 1}])")},
      {"position repeated", Document(R"([{"position": 1, "title": "a"}, {"position": 1, "title": "b"}])")},
      {"position past the count", Document(R"([{"position": 2, "title": "a"}])")},
      {"position negative", Document(R"([{"position": -1, "title": "a"}])")},
      {"position a fraction", Document(R"([{"position": 1.5, "title": "a"}])")},
      {"too many tracks", Document(many_tracks)},
      {"title too long", Document(R"([{"position": 1, "title": ")" + std::string(2000, 'x') + "\"}]")},
      {"credit not a list", Document("[]", R"(, "artist-credit": "x")")},
      {"credit without name", Document("[]", R"(, "artist-credit": [{"joinphrase": "x"}])")},
      {"country a list", Document("[]", R"(, "country": ["FR"])")},
      {"invalid UTF-8", Document(R"([{"position": 1, "title": "a)" + std::string("\xff\xfe") + "\"}]")},
      {"nested too deep", deep + std::string(5000, ']')},
      {"deep inside a release", Document("[]", R"(, "x": )" + std::string(40, '[') + std::string(40, ']'))},
  };
  for (const auto& [name, document] : cases) {
    const DiscIdReply reply = LireReponseDiscId(document, kDiscId);
    EXPECT_TRUE(reply.releases.empty()) << name;
    EXPECT_NE(reply.refus, "") << name;
  }
}

TEST(DiscIdReplyTest, ADocumentLongerThanTheBoundIsRefusedBeforeItIsRead) {
  const std::string huge = R"({"releases": [], "x": ")" + std::string(kMaxDocumentBytes, 'a') + "\"}";
  EXPECT_EQ(LireReponseDiscId(huge, kDiscId).refus, "document trop long");
}

}  // namespace
}  // namespace qm::musicbrainz
