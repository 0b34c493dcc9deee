/*
 * Checks that analyser_fiche_cddb reads an xmcd entry into an Album and logs it through a
 * recording window, and that ListerAlbums picks the candidate titles out of an inexact-match list.
 * The fixture tests parse into the fixture's own album_, so values set before Parse show which
 * fields the reader overwrites, keeps, clears or appends to. The cases cover keyword joining,
 * title numbering and its bound, the DTITLE split, line breaks and escape decoding.
 */
#include "app/cddb/XmcdEntry.h"

#include <gtest/gtest.h>

#include "app/catalogue/tests/support/RecordingWindow.h"
#include "app/cddb/AlbumChooser.h"

namespace qm::cddb {
namespace {

using Titles = std::vector<std::u16string>;

class XmcdEntryTest : public ::testing::Test {
 protected:
  // The parser writes into album_ and window_, so a test can preset fields and read the log; the
  // returned copy is what the parser left.
  Album Parse(const std::u16string& entry) {
    analyser_fiche_cddb(entry, album_, window_);
    return album_;
  }
  Album album_;
  test::RecordingWindow window_;
};

TEST_F(XmcdEntryTest, ReadsAFullEntryAndLogsIt) {
  // Preset to show that reading an entry empties the composer even though no key in it names one.
  album_.compositeur = u"old";
  const Album a = Parse(
      u"# xmcd\r\n#\r\nDISCID=920a200b\r\nDTITLE=Les Ogres / Été 85\r\nDYEAR=1985\r\n"
      u"DGENRE= Chanson \r\nTTITLE0=  Première  \r\nTTITLE1=Deux\r\nTTITLE2=Trois / live\r\n"
      u"EXTD=\r\nEXTT0=\r\nPLAYORDER=\r\n");
  EXPECT_EQ(a.liste_pistes, (Titles{u"Première", u"Deux", u"Trois / live"}));
  EXPECT_EQ(a.artiste, u"Les Ogres");
  EXPECT_EQ(a.nom_album, u"Été 85");
  EXPECT_EQ(a.genre, u"Chanson");
  EXPECT_EQ(a.date_edition, u"1985");
  EXPECT_EQ(a.compositeur, u"");
  // The label spacing is as the reader writes it ("Année:" has no space); the titles share one log
  // entry that starts with CRLF and has CRLF after each title.
  EXPECT_EQ(window_.log, (Titles{u"Genre :Chanson", u"Nom artiste :Les Ogres", u"Nom album :Été 85",
                                 u"Année:1985", u"\r\nPremière\r\nDeux\r\nTrois / live\r\n"}));
}

TEST_F(XmcdEntryTest, TitlesStopAtTheFirstMissingNumber) {
  std::u16string entry;
  for (int i = 0; i <= 9; ++i) {
    const std::string n = std::to_string(i);
    entry += u"TTITLE" + std::u16string(n.begin(), n.end()) + u"=t" +
             std::u16string(n.begin(), n.end()) + u"\r\n";
  }
  // TTITLE10 is absent, so reading stops after t9 and TTITLE11 is never taken.
  entry += u"TTITLE11=eleven\r\n";
  const Album a = Parse(entry);
  ASSERT_EQ(a.liste_pistes.size(), 10u);
  EXPECT_EQ(a.liste_pistes[3], u"t3");
  EXPECT_EQ(a.liste_pistes[9], u"t9");
}

// A keyword on several lines carries one value, joined in file order before it is
// trimmed or split: freedb-style databases cut values longer than a line this way.
TEST_F(XmcdEntryTest, RepeatedKeywordsAreJoinedInFileOrderBeforeUse) {
  // The "#TTITLE1" line is a comment and is not joined; the empty first TTITLE2 line joins as
  // nothing. DTITLE gives "AC/DC /" + " Back in " + "Black", which is then split and trimmed, and
  // DYEAR gives "19" + "80".
  const Album a = Parse(
      u"# xmcd\r\n#TTITLE1=a comment\r\nDTITLE=AC/DC /\r\nTTITLE0=Hells \r\nDTITLE= Back in \r\n"
      u"TTITLE1=Shoot to Thrill\r\nTTITLE0=Bells\r\nDGENRE=Hard\r\nDTITLE=Black\r\n"
      u"DGENRE= Rock\r\nDYEAR=19\r\nDYEAR=80\r\nTTITLE2=\r\nTTITLE2=What Do You Do\r\n"
      u"TTITLE2= for Money Honey\r\nEXTD=YEAR: 1980\r\nEXTD= ID3G: 79\r\n.\r\n");
  EXPECT_EQ(a.liste_pistes,
            (Titles{u"Hells Bells", u"Shoot to Thrill", u"What Do You Do for Money Honey"}));
  EXPECT_EQ(a.artiste, u"AC/DC");
  EXPECT_EQ(a.nom_album, u"Back in Black");
  EXPECT_EQ(a.genre, u"Hard Rock");
  EXPECT_EQ(a.date_edition, u"1980");
}

TEST_F(XmcdEntryTest, AppendsToTheListAndStopsAt999Titles) {
  // Titles are appended after "earlier", and only kMaxTitles of the 1005 are read, so the list
  // holds 1 + kMaxTitles.
  album_.liste_pistes = {u"earlier"};
  std::u16string entry;
  for (int i = 0; i < 1005; ++i) {
    const std::string n = std::to_string(i);
    entry += u"TTITLE" + std::u16string(n.begin(), n.end()) + u"=x\r\n";
  }
  EXPECT_EQ(Parse(entry).liste_pistes.size(), 1u + kMaxTitles);
}

TEST_F(XmcdEntryTest, TitlesUpToTheBoundAreReadAndOnePastItIsLeftOut) {
  // With exactly kMaxTitles titles and with one more, both runs end at "t998", so kMaxTitles is
  // 999 and TTITLE999 is ignored.
  for (const int titles : {kMaxTitles, kMaxTitles + 1}) {
    std::u16string entry;
    for (int i = 0; i < titles; ++i) {
      const std::string n = std::to_string(i);
      entry += u"TTITLE" + std::u16string(n.begin(), n.end()) + u"=t" + std::u16string(n.begin(), n.end()) + u"\r\n";
    }
    // album_ lives across loop turns and titles are appended, so it must be emptied first.
    album_.liste_pistes.clear();
    const Album read = Parse(entry);
    ASSERT_EQ(read.liste_pistes.size(), static_cast<size_t>(kMaxTitles)) << titles;
    EXPECT_EQ(read.liste_pistes.back(), u"t998") << titles;
  }
}

TEST_F(XmcdEntryTest, DtitleIsCutAtTheFirstSpacedSlashAndWithoutOneNamesTheArtistToo) {
  struct Case {
    std::u16string value;
    std::u16string artiste;
    std::u16string nom_album;
  };
  // Only a slash with a space on each side separates; without one, the trimmed value fills both
  // fields, and " / " leaves both empty.
  const Case cases[] = {
      {u"Artist / Album", u"Artist", u"Album"},
      {u"AC/DC / Back in Black", u"AC/DC", u"Back in Black"},  // a slash inside the artist
      {u"X/Y / Live / Bonus", u"X/Y", u"Live / Bonus"},        // the first separator only
      {u"Artist  /  Album ", u"Artist", u"Album"},
      {u" Only an album  ", u"Only an album", u"Only an album"},  // no separator
      {u"Artist/Album", u"Artist/Album", u"Artist/Album"},
      {u"/", u"/", u"/"},
      {u" / ", u"", u""},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    // Reset on each turn to show that DTITLE always overwrites the artist, even with an empty
    // value.
    album_.artiste = u"previous";
    const Album a = Parse(u"DTITLE=" + c.value + u"\r\nDYEAR=\r\n");
    EXPECT_EQ(a.artiste, c.artiste) << std::string(c.value.begin(), c.value.end());
    EXPECT_EQ(a.nom_album, c.nom_album) << std::string(c.value.begin(), c.value.end());
    EXPECT_EQ(a.date_edition, u"");  // "DYEAR=" with nothing after it
  }
}

TEST_F(XmcdEntryTest, MissingKeysKeepThePreviousValuesAndAnErrorPageAddsNothing) {
  // An error page has no keyword lines: genre, artist, album and year stay as preset, the composer
  // is still emptied, and no title is added.
  album_ = {{}, {}, u"Rock", u"Old Artist", u"Old Album", u"1999", u"c", {}, {}};
  const Album a = Parse(u"401 permission denied.\r\n");
  EXPECT_TRUE(a.liste_pistes.empty());
  EXPECT_EQ(a.genre, u"Rock");
  EXPECT_EQ(a.artiste, u"Old Artist");
  EXPECT_EQ(a.nom_album, u"Old Album");
  EXPECT_EQ(a.date_edition, u"1999");
  EXPECT_EQ(a.compositeur, u"");
}

TEST_F(XmcdEntryTest, ValuesEndAtAnyLineBreakOrAtTheEnd) {
  // Mixes LF, a lone CR and a last value with no break after it.
  const Album a = Parse(u"DTITLE=A / B\nDYEAR=2001\rTTITLE0=one\nTTITLE1=two");
  EXPECT_EQ(a.artiste, u"A");
  EXPECT_EQ(a.nom_album, u"B");
  EXPECT_EQ(a.date_edition, u"2001");
  EXPECT_EQ(a.liste_pistes, (Titles{u"one", u"two"}));
}

// The format's escapes are decoded once the lines of a value are joined, so that one
// cut between the backslash and its letter still counts; any other backslash stays.
TEST_F(XmcdEntryTest, EscapesAreDecodedAfterTheLinesAreJoined) {
  const Album a = Parse(
      u"DTITLE=AC/DC / Back\\\\in\\\\Black\r\n"
      u"TTITLE0=Back\\\\in\\\\Black\r\n"
      u"TTITLE1=one\\ttwo\\nthree\r\n"
      u"TTITLE2=cut \\\r\nTTITLE2=n here and \\\r\nTTITLE2=\\ there\r\n"
      u"TTITLE3=C:\\x \\\\n \\\r\n");
  EXPECT_EQ(a.artiste, u"AC/DC");
  EXPECT_EQ(a.nom_album, u"Back\\in\\Black");
  EXPECT_EQ(a.liste_pistes,
            (Titles{u"Back\\in\\Black", u"one\ttwo\nthree", u"cut \n here and \\ there",
                    u"C:\\x \\n \\"}));
}

TEST(ListerAlbums, TitlesOfTheCandidateLines) {
  struct Case {
    std::u16string chaine_albums;
    Titles titles;
  };
  // The first line is a header, lines end at CR, LF or CRLF, and the list ends at a "." line or
  // the end of the text. Each candidate loses its leading words, e.g. "one space" gives "space"
  // and "nospace" stays whole; a single-line text yields nothing.
  const Case cases[] = {
      {u"Found inexact matches, list follows (until terminating `.)\r\n"
       u"rock 000b6928 Some Artist / Some Title\r\n.",
       {u"Some Artist / Some Title"}},
      {u"header\nmisc 1 A  /  B  \rdata 2 C\r\n.\r\n", {u"A  /  B", u"C"}},
      {u"header\r\nnospace\r\none space\r\n.", {u"nospace", u"space"}},
      {u"header\r\n.", {}},
      {u"only one line", {}},
      {u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ListerAlbums(c.chaine_albums), c.titles);
}

}  // namespace
}  // namespace qm::cddb
