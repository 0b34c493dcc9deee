// Reading the web service's disc id answer: the releases that hold the disc, the CD
// stub, what is held to the bounds and what is only searched, and the documents
// refused whole.
#include "app/musicbrainz/DiscIdReply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::musicbrainz {
namespace {

// The disc id passed to every read. A release is kept only when one of its media lists this id
// among its discs, which is why the third release of kTwoReleases is dropped.
constexpr char kDiscId[] = "vui2Pli1.z4qPJul4gKWGQ1P9Ts-";
// Lower-case form of the first release's id. The same id in upper case is refused below, so the
// reader checks the exact spelling of a release id.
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

// The disc sits on the first release's second medium, so media are searched past the first one.
// That medium's tracks are put in order by position: 2 then 1 gives Un, Deux. The edition line
// adds country, year and format in parentheses only where they are present.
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

// Only a date whose first four characters are digits gives a year. "2004-05" keeps "2004", while
// "04-05-06" and "abcd" give none. An empty date is read, not refused.
TEST(DiscIdReplyTest, AYearIsTakenOnlyFromADateThatStartsWithFourDigits) {
  for (const auto& [date, year] : std::vector<std::pair<std::string, std::u16string>>{
           {"2004", u"2004"}, {"2004-05", u"2004"}, {"", u""}, {"04-05-06", u""}, {"abcd", u""}}) {
    // The date is spliced in raw, so each table entry must be plain text without quotes.
    const std::string doc = R"({"releases": [{"id": ")" + std::string(kMbid) +
                            R"(", "title": "T", "date": ")" + date +
                            R"(", "media": [{"discs": [{"id": ")" + kDiscId +
                            R"("}], "tracks": []}]}]})";
    const DiscIdReply reply = LireReponseDiscId(doc, kDiscId);
    // On failure, the message shows the date that was tried and the reader's reason for refusing.
    ASSERT_EQ(reply.releases.size(), 1u) << date << " " << reply.refus;
    EXPECT_EQ(reply.releases[0].annee, year) << date;
  }
}

// A release holding the disc, with `tracks` as its medium's track list and `extra`
// added to the release's fields.
std::string Document(const std::string& tracks, const std::string& extra = "",
                     const std::string& id = kMbid) {
  // `extra` is inserted right after the title's closing quote, so it must begin with a comma. It
  // defaults to empty, and `id` defaults to kMbid.
  return R"({"releases": [{"id": ")" + id + R"(", "title": "T")" + extra +
         R"(, "media": [{"discs": [{"id": ")" + kDiscId + R"("}], "tracks": )" + tracks + "}]}]}";
}

// Every case must give no release and a non-empty reason; a bad part is never dropped while the
// rest is read. The stub cases have no "releases" field and are refused for a missing title, a
// track without title, or too many tracks. Cases that break a rule deep inside the disc's own
// medium are refused too.
TEST(DiscIdReplyTest, HostileOrMalformedDocumentsAreRefusedWholeWithAReason) {
  // 5000 opening brackets, closed by as many in the "nested too deep" case, so the document is
  // valid JSON that is refused only for its depth.
  std::string deep(5000, '[');
  std::string many_tracks = "[";
  // 100 tracks at positions 1 to 100, each well formed. Only their count can cause the refusal.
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
                             R"(", "title": 5, "media": [{"discs": [{"id": ")" + kDiscId +
                             R"("}], "tracks": []}]}]})"},
      {"no media", R"({"releases": [{"id": ")" + std::string(kMbid) + R"(", "title": "T"}]})"},
      {"track without title", Document(R"([{"position": 1}])")},
      {"position repeated", Document(R"([{"position": 1, "title": "a"}, {"position": 1, "title": "b"}])")},
      {"position past the count", Document(R"([{"position": 2, "title": "a"}])")},
      {"position negative", Document(R"([{"position": -1, "title": "a"}])")},
      {"position a fraction", Document(R"([{"position": 1.5, "title": "a"}])")},
      {"too many tracks", Document(many_tracks)},
      {"tracks absent", R"({"releases": [{"id": ")" + std::string(kMbid) +
                            R"(", "title": "T", "media": [{"discs": [{"id": ")" + kDiscId +
                            R"("}]}]}]})"},
      {"media not a list", R"({"releases": [{"id": ")" + std::string(kMbid) +
                               R"(", "title": "T", "media": {}}]})"},
      {"a disc id a number", R"({"releases": [{"id": ")" + std::string(kMbid) +
                                 R"(", "title": "T", "media": [{"discs": [{"id": 5}]}]}]})"},
      {"stub without title", R"({"id": "x", "artist": "A", "tracks": []})"},
      {"stub track without title", R"({"title": "T", "tracks": [{"length": 1}]})"},
      {"stub of 100 tracks", R"({"title": "T", "tracks": [)" + [] {
         // 100 stub tracks with titles, so the refusal can only come from their count.
         std::string list;
         for (int i = 0; i < 100; ++i) list += (i > 0 ? "," : "") + std::string(R"({"title": "t"})");
         return list;
       }() + "]}"},
      {"credit not a list", Document("[]", R"(, "artist-credit": "x")")},
      {"credit without name", Document("[]", R"(, "artist-credit": [{"joinphrase": "x"}])")},
      {"country a list", Document("[]", R"(, "country": ["FR"])")},
      {"invalid UTF-8", Document(R"([{"position": 1, "title": "a)" + std::string("\xff\xfe") + "\"}]")},
      {"nested too deep", deep + std::string(5000, ']')},
      {"deep inside a release", Document("[]", R"(, "x": )" + std::string(40, '[') + std::string(40, ']'))},
  };
  // Each case is read on its own, so no case's outcome depends on another.
  for (const auto& [name, document] : cases) {
    const DiscIdReply reply = LireReponseDiscId(document, kDiscId);
    EXPECT_TRUE(reply.releases.empty()) << name;
    EXPECT_NE(reply.refus, "") << name;
  }
}

// `count` tracks at positions 1 to count.
std::string TrackList(int count) {
  // Positions run from 1 without gaps or repeats, which the repeated and past-the-count cases
  // above show the reader requires.
  std::string list = "[";
  for (int i = 1; i <= count; ++i) {
    list += (i > 1 ? "," : "") + std::string(R"({"position": )") + std::to_string(i) + R"(, "title": "t"})";
  }
  return list + "]";
}

// The document of the disc's release padded with blanks to `bytes`.
std::string DocumentOfSize(size_t bytes) {
  // The blanks go just before the final closing brace, so the padded document stays valid JSON.
  // `bytes` must be at least the length of the unpadded document, since the subtraction is
  // unsigned.
  std::string document = Document("[]");
  document.insert(document.size() - 1, bytes - document.size(), ' ');
  return document;
}

// The disc's release with lists `levels` deep inside it. Counting the document at
// depth 0, the release list at 1 and the release at 2, the innermost list lies at
// depth `levels` + 2.
std::string NestedInARelease(size_t levels) {
  // For example, 14 levels put the innermost list at depth 16, and 15 levels put it at 17.
  return Document("[]", R"(, "x": )" + std::string(levels, '[') + std::string(levels, ']'));
}

TEST(DiscIdReplyTest, EachBoundReadsAValueAtItAndRefusesOnePastIt) {
  struct Case {
    const char* name;
    std::string at_bound;
    std::string past;
  };
  // Each value sits exactly at its bound and one past it. There are kMaxDocumentBytes bytes
  // against one more, and kMaxTracks tracks against one more. Fourteen nesting levels reach depth
  // 16 and are read, while fifteen reach 17 and are refused.
  const std::vector<Case> cases = {
      {"document bytes", DocumentOfSize(kMaxDocumentBytes), DocumentOfSize(kMaxDocumentBytes + 1)},
      {"tracks of a medium", Document(TrackList(kMaxTracks)), Document(TrackList(kMaxTracks + 1))},
      {"nesting depth 16", NestedInARelease(14), NestedInARelease(15)},
  };
  for (const Case& c : cases) {
    const DiscIdReply read = LireReponseDiscId(c.at_bound, kDiscId);
    EXPECT_EQ(read.refus, "") << c.name;
    EXPECT_EQ(read.releases.size(), 1u) << c.name;
    const DiscIdReply refused = LireReponseDiscId(c.past, kDiscId);
    EXPECT_NE(refused.refus, "") << c.name;
    EXPECT_TRUE(refused.releases.empty()) << c.name;
  }
}

// Apart from the long string, the document is valid and lists no releases. The exact reason
// "document trop long" shows that the size alone decides, before any parsing.
TEST(DiscIdReplyTest, ADocumentLongerThanTheBoundIsRefusedBeforeItIsRead) {
  const std::string huge = R"({"releases": [], "x": ")" + std::string(kMaxDocumentBytes, 'a') + "\"}";
  EXPECT_EQ(LireReponseDiscId(huge, kDiscId).refus, "document trop long");
}


// The release holding the disc with two tracks, and `others` added as further media of
// that release before and after it, and `releases` as further releases before it.
std::string WithNeighbours(const std::string& others, const std::string& releases = "") {
  // The disc's medium, at position 2, holds two tracks. Every case below must read exactly Un,
  // Deux from it.
  const std::string medium = R"({"position": 2, "format": "CD", "discs": [{"id": ")" +
                             std::string(kDiscId) +
                             R"("}], "tracks": [{"position": 1, "title": "Un"}, {"position": 2, "title": "Deux"}]})";
  // `others` is written both before and after the disc's medium, followed by an empty object as
  // the last medium. `others` and `releases` must therefore end with a comma when they are not
  // empty.
  return R"({"releases": [)" + releases + R"({"id": ")" + kMbid +
         R"(", "title": "T", "media": [)" + others + medium + "," + others + "{}]}]}";
}

// Joins `count` copies with commas and leaves no trailing comma. A count of 0 gives an empty
// string.
std::string Repeat(const std::string& item, int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += (i > 0 ? "," : "") + item;
  return list;
}

// Data that would be refused in the disc's own medium or release is tolerated elsewhere. It leaves
// no refusal and no remark when it is only searched for the disc. Examples are a track list with
// no titles, 150 tracks of 5000-byte titles, a path as an id, or a numeric date.
TEST(DiscIdReplyTest, OnlyTheReleaseAndTheMediumHoldingTheDiscAreHeldToTheBounds) {
  const std::string long_text(5000, 'x');
  std::string tracks_150 = "[";
  for (int i = 1; i <= 150; ++i) {
    tracks_150 += (i > 1 ? "," : "") + std::string(R"({"position": )") + std::to_string(i) +
                  R"(, "title": ")" + long_text + "\"}";
  }
  tracks_150 += "]";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"a DVD without tracklist", WithNeighbours(
           R"({"position": 1, "format": "DVD-Video", "track-count": 4, "discs": []},)")},
      {"a medium of 150 long titles", WithNeighbours(R"({"format": "CD", "discs": [{"id": "other"}], "tracks": )" +
                                                     tracks_150 + "},")},
      {"120 media", WithNeighbours(Repeat(R"({"format": "CD", "discs": [{"id": "o"}]})", 60) + ",")},
      {"a medium with odd fields", WithNeighbours(R"({"format": 5, "title": [1], "tracks": "none"},)")},
      {"other releases with odd fields",
       WithNeighbours("", R"({"id": "../x", "title": ")" + long_text + R"(", "date": 1985,
           "artist-credit": "x", "media": [{"discs": [{"id": "o"}]}]},
         {"title": 5, "media": []},)")},
  };
  for (const auto& [name, document] : cases) {
    const DiscIdReply reply = LireReponseDiscId(document, kDiscId);
    EXPECT_EQ(reply.refus, "") << name;
    ASSERT_EQ(reply.releases.size(), 1u) << name;
    EXPECT_EQ(reply.releases[0].pistes, (std::vector<std::u16string>{u"Un", u"Deux"})) << name;
    EXPECT_TRUE(reply.remarques.empty()) << name;
  }
}

// Texts of the disc's release are cut rather than refused. The bound falls inside the two-byte é,
// which is dropped whole, leaving 999 'a'. A 1500-byte track title keeps kMaxTextBytes bytes.
TEST(DiscIdReplyTest, TextsOfTheReleaseTakenAreCutAtACharacterBoundary) {
  // 999 bytes, then a two-byte character that would end past the bound.
  const std::string title = std::string(999, 'a') + "\xC3\xA9" + std::string(3000, 'b');
  // Ten credits of 300 letters joined by " & " make 3030 characters. They are cut to kMaxTextBytes
  // after the join, so the second name's first letter still follows the first joinphrase.
  const std::string credit_part =
      R"({"name": ")" + std::string(300, 'n') + R"(", "joinphrase": " & "})";
  const std::string document =
      R"({"releases": [{"id": ")" + std::string(kMbid) + R"(", "title": ")" + title +
      R"(", "artist-credit": [)" + Repeat(credit_part, 10) + R"(], "media": [{"discs": [{"id": ")" +
      kDiscId + R"("}], "tracks": [{"position": 1, "title": ")" + std::string(1500, 't') +
      R"("}]}]}]})";
  const DiscIdReply reply = LireReponseDiscId(document, kDiscId);
  ASSERT_EQ(reply.refus, "");
  ASSERT_EQ(reply.releases.size(), 1u);
  const Release& release = reply.releases[0];
  EXPECT_EQ(release.titre, std::u16string(999, u'a'));
  ASSERT_EQ(release.pistes.size(), 1u);
  EXPECT_EQ(release.pistes[0], std::u16string(kMaxTextBytes, u't'));
  // The text is plain ASCII, so its UTF-16 length equals its byte count and can be compared with
  // the byte bound.
  EXPECT_EQ(release.artiste.size(), kMaxTextBytes);
  EXPECT_TRUE(release.artiste.starts_with(std::u16string(300, u'n') + u" & n"));
}

// `before` other releases, then the one that holds the disc on its medium number
// `disc_medium` of `media`, then `after` other releases.
std::string Crowded(int before, int media, int disc_medium, int after) {
  // Each filler release lists only a disc "o", so it never matches.
  const std::string other = R"({"id": ")" + std::string(kOtherMbid) +
                            R"(", "title": "O", "media": [{"discs": [{"id": "o"}]}]})";
  std::string list;
  for (int i = 1; i <= media; ++i) {
    // `disc_medium` counts from 1. The disc's medium is the only one with a track.
    list += (i > 1 ? "," : "") +
            (i == disc_medium ? R"({"discs": [{"id": ")" + std::string(kDiscId) +
                                    R"("}], "tracks": [{"position": 1, "title": "Un"}]})"
                              : std::string(R"({"discs": [{"id": "o"}]})"));
  }
  const std::string holding =
      R"({"id": ")" + std::string(kMbid) + R"(", "title": "T", "media": [)" + list + "]}";
  std::string releases = Repeat(other, before);
  // Commas are added only next to a non-empty run of fillers, so `before` or `after` may be 0.
  releases += (before > 0 ? "," : "") + holding + (after > 0 ? "," : "") + Repeat(other, after);
  return R"({"releases": [)" + releases + "]}";
}

// Only the first 500 releases and the first 500 media of a release are searched. Exactly 500 gives
// no remark. Past that, one remark is added, and the disc is still found inside the bound: release
// 300 of 600 or medium 2 of 601. It is lost past the bound: release 600 or medium 601.
TEST(DiscIdReplyTest, ReleasesAndMediaPastTheChoosersBoundAreLeftUnreadWithARemark) {
  const std::string releases = "600 éditions : seules les 500 premières sont lues";
  const std::string media = "l'édition n° 1 a 601 supports : seuls les 500 premiers sont lus";
  struct Case {
    const char* name;
    std::string document;
    size_t found;
    std::vector<std::string> remarques;
  };
  const std::vector<Case> cases = {
      {"the disc's release 500th of 500", Crowded(499, 1, 1, 0), 1, {}},
      {"the disc's release 300th of 600", Crowded(299, 1, 1, 300), 1, {releases}},
      {"the disc's release 600th of 600", Crowded(599, 1, 1, 0), 0, {releases}},
      {"the disc on medium 500 of 500", Crowded(0, 500, 500, 0), 1, {}},
      {"the disc on medium 2 of 601", Crowded(0, 601, 2, 0), 1, {media}},
      {"the disc on medium 601 of 601", Crowded(0, 601, 601, 0), 0, {media}},
  };
  for (const Case& c : cases) {
    const DiscIdReply reply = LireReponseDiscId(c.document, kDiscId);
    EXPECT_EQ(reply.refus, "") << c.name;
    EXPECT_EQ(reply.releases.size(), c.found) << c.name;
    EXPECT_EQ(reply.remarques, c.remarques) << c.name;
  }
}

// As the live service writes a disc id that it knows only as a CD stub.
constexpr char kStub[] =
    R"({"id":"vui2Pli1.z4qPJul4gKWGQ1P9Ts-","title":"Chansons\tde la cave","artist":"Les Musiciens",)"
    R"("barcode":"","disambiguation":"","track-count":2,"tracks":[{"title":"La Cave",)"
    R"("artist":null,"length":263466},{"title":"Rappel","artist":"Invité","length":266666}]})";

// With no "releases" field but a title and tracks, the document is read as a stub. The stub fills
// fiche_provisoire rather than releases.
TEST(DiscIdReplyTest, ACdStubIsReadWhenNoReleaseHoldsTheDisc) {
  DiscIdReply reply = LireReponseDiscId(kStub, kDiscId);
  ASSERT_EQ(reply.refus, "");
  EXPECT_TRUE(reply.releases.empty());
  ASSERT_TRUE(reply.fiche_provisoire);
  EXPECT_EQ(reply.fiche_provisoire->titre, u"Chansons de la cave");
  EXPECT_EQ(reply.fiche_provisoire->artiste, u"Les Musiciens");
  EXPECT_EQ(reply.fiche_provisoire->pistes, (std::vector<std::u16string>{u"La Cave", u"Rappel"}));

  // A null stub artist gives an empty artist rather than a refusal.
  reply = LireReponseDiscId(R"({"title": "T", "artist": null, "tracks": []})", kDiscId);
  ASSERT_TRUE(reply.fiche_provisoire);
  EXPECT_EQ(reply.fiche_provisoire->artiste, u"");

  // A release that holds the disc wins; a document with neither has nothing to read.
  const std::string both = std::string(kTwoReleases).insert(1, R"("title": "S", "tracks": [],)");
  reply = LireReponseDiscId(both, kDiscId);
  EXPECT_EQ(reply.releases.size(), 2u);
  EXPECT_FALSE(reply.fiche_provisoire);
  // An empty release list is an answer with nothing in it, not a refusal.
  reply = LireReponseDiscId(R"({"releases": []})", kDiscId);
  EXPECT_EQ(reply.refus, "");
  EXPECT_TRUE(reply.releases.empty());
  EXPECT_FALSE(reply.fiche_provisoire);
  // A document with neither releases nor a stub title is refused, with the missing field named.
  EXPECT_EQ(LireReponseDiscId(R"({"id": "x", "sectors": 1})", kDiscId).refus,
            "champ \"releases\" absent");
}

}  // namespace
}  // namespace qm::musicbrainz
