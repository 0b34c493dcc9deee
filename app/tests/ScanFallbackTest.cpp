// The scan of a disc that CDDB does not know: the MusicBrainz web service by disc id
// (one release, several through the chooser), the front cover of the Cover Art
// Archive, the disc's CD-Text, and the closing message when nothing knows the disc.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/cddb/CddbLookup.h"
#include "app/musicbrainz/MusicBrainzLookup.h"
#include "app/tests/support/WindowFixture.h"
#include "app/window/QtText.h"
#include "app/workflow/CoverArt.h"
#include "app/workflow/CoverFetch.h"

namespace qm::test {
namespace {

// Handed to InsertDisc by SetUp; the releases below list three tracks to go with its three values.
constexpr char kSeconds[] = "3,2,2.5";
// Release ids, used both in the disc-id answers and in the cover paths "/release/<id>/front-500".
constexpr char kFirst[] = "0f1e2d3c-4b5a-6978-8a9b-acbdcedf0123";
constexpr char kSecond[] = "11111111-2222-3333-4444-555555555555";

// The date's year, 1998, becomes the album's edition date, and the country is shown in the chooser
// as "(FR, 1998, CD)".
std::string Release(const std::string& mbid, const std::string& title, const std::string& disc_id,
                    const std::string& country) {
  return R"({"id": ")" + mbid + R"(", "title": ")" + title + R"(", "date": "1998-03-02",
    "country": ")" + country + R"(", "artist-credit": [{"name": "Vivaldi", "joinphrase": ""}],
    "media": [{"position": 1, "format": "CD", "discs": [{"id": ")" + disc_id + R"("}],
      "tracks": [{"position": 1, "title": "Le Printemps"}, {"position": 2, "title": "L'Été"},
                 {"position": 3, "title": "L'Automne"}]}]})";
}

// Releases are joined with commas inside {"releases": [...]}; an empty list gives an empty array.
std::string Releases(const std::vector<std::string>& releases) {
  std::string list;
  for (const auto& r : releases) list += (list.empty() ? "" : ",") + r;
  return R"({"releases": [)" + list + "]}";
}

// The image is saved into an in-memory buffer in the given format and its bytes returned, so the
// server can serve it as a file.
std::string Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// A real 16 × 16 JPEG, a picture the cover check accepts.
std::string JpegBytes() {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  return Encoded(image, "JPEG");
}

class ScanFallbackTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // The first space-separated word of the disc identification is its CDDB id; the MusicBrainz
    // disc id is of the same inserted disc.
    const std::string identification = InsertDisc(kSeconds);
    cddb_id_ = identification.substr(0, identification.find(' '));
    mb_id_ = MusicBrainzDiscId();
  }

  void Start(const std::string& extra_config = "") {
    // The catalogue is given the album line, and extra_config carries CRLF settings such as the
    // contact address or the fallbacks' switches.
    StartServer("album Les Quatre Saisons\n");
    WriteConfig(extra_config);
    OpenWindow();
  }

  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    // The query string is cut off, so prefix checks match whatever parameters a request carries.
    for (const auto& r : server_->Requests()) paths.push_back(r.target.substr(0, r.target.find('?')));
    return paths;
  }
  bool Asked(const std::string& prefix) const {
    for (const auto& p : Paths()) {
      if (p.starts_with(prefix)) return true;
    }
    return false;
  }
  const std::vector<std::u16string>& Titles() const {
    return window_->State().album_en_cours.liste_pistes;
  }
  // The cover counts as shown only when the label holds a non-null pixmap.
  bool CoverShown() const { return !Find<QLabel>("imgCover")->pixmap().isNull(); }
  QString SearchedName() const { return Find<QLineEdit>("Edit_nom_album_recherche")->text(); }

  std::string cddb_id_;
  std::string mb_id_;
};

TEST_F(ScanFallbackTest, ADiscThatCddbKnowsAsksNothingElse) {
  PutXmcd("classical", cddb_id_, XmcdEntry(cddb_id_, "Vivaldi / Saisons", {"a"}));
  // A MusicBrainz answer is ready, so asking nothing under /ws/2/ shows the fallback stays unused
  // when CDDB answers.
  PutDiscIdAnswer(mb_id_, Releases({Release(kFirst, "Autre", mb_id_, "FR")}));
  Start();
  Click("btn_scanner_cd");
  EXPECT_EQ(SearchedName(), QStringLiteral("Saisons"));
  EXPECT_FALSE(Asked("/ws/2/"));
  EXPECT_FALSE(Logged(u"Recherche sur le service web MusicBrainz"));
  EXPECT_FALSE(Logged(u"Recherche dans le CD-Text du disque"));
}

TEST_F(ScanFallbackTest, OnlyMusicBrainzKnowsTheDiscItsReleaseAndFrontCoverAreTaken) {
  PutDiscIdAnswer(mb_id_, Releases({Release(kFirst, "Les Quatre Saisons", mb_id_, "FR")}));
  const std::string jpeg = JpegBytes();
  PutCover(kFirst, jpeg);
  // The CDDB user address becomes the contact named in the User-Agent checked below.
  Start("utilisateur_cddb=ops@example.org\r\n");
  Click("btn_scanner_cd");

  EXPECT_EQ(SearchedName(), QStringLiteral("Les Quatre Saisons"));
  EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"Le Printemps", u"L'Été", u"L'Automne"}));
  EXPECT_EQ(window_->State().album_en_cours.artiste, u"Vivaldi");
  EXPECT_EQ(window_->State().album_en_cours.date_edition, u"1998");
  // The JPEG is saved byte for byte, without being encoded again.
  EXPECT_EQ(ReadFile(Temp() / "jaquette.jpg"), jpeg);
  EXPECT_TRUE(CoverShown());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(Enabled("btn_rip_cd"));
  // The disc id request and the cover's, each naming the program and its contact.
  std::vector<std::string> agents;
  for (const auto& r : server_->Requests()) {
    if (r.target.starts_with("/ws/2/") || r.target.starts_with("/release/")) {
      agents.push_back(r.Header("User-Agent"));
    }
  }
  const std::string agent = std::string("QuavermillRipper/") + kProgramVersion + " ( ops@example.org )";
  // Exactly two requests went to the web service and the archive, both with the same agent.
  EXPECT_EQ(agents, (std::vector<std::string>{agent, agent}));
  EXPECT_TRUE(Logged(u"Recherche sur le service web MusicBrainz"));
  EXPECT_FALSE(Logged(u"Recherche dans le CD-Text du disque"));
}

TEST_F(ScanFallbackTest, SeveralReleasesAreOfferedAndACancelEndsWithTheNothingFoundMessage) {
  PutDiscIdAnswer(mb_id_, Releases({Release(kFirst, "Les Quatre Saisons", mb_id_, "FR"),
                                    Release(kSecond, "Les Quatre Saisons", mb_id_, "DE")}));
  PutCover(kSecond, JpegBytes());
  Start();
  QStringList offered;
  // While the chooser is open, its offered entries are read and Button2 is clicked, which the test
  // takes as a cancel.
  WhenDuring([] { return QApplication::activeModalWidget() != nullptr; }, [&] {
    auto* list = QApplication::activeModalWidget()->findChild<QListWidget*>("ListBox_albums");
    for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
    QApplication::activeModalWidget()->findChild<QPushButton*>("Button2")->click();
  });
  Click("btn_scanner_cd");
  EXPECT_EQ(offered, (QStringList{QStringLiteral("Vivaldi / Les Quatre Saisons (FR, 1998, CD)"),
                                  QStringLiteral("Vivaldi / Les Quatre Saisons (DE, 1998, CD)")}));
  // Cancelling the choice ends as if nothing knew the disc, and no cover is asked for.
  EXPECT_EQ(dialogs_.messages, std::vector<std::u16string>{cddb::kNothingFoundMessage});
  EXPECT_FALSE(Asked("/release/"));
  EXPECT_FALSE(CoverShown());
}

TEST_F(ScanFallbackTest, TheChosenReleaseGivesTheAlbumAndItsCover) {
  PutDiscIdAnswer(mb_id_, Releases({Release(kFirst, "Saisons", mb_id_, "FR"),
                                    Release(kSecond, "Saisons II", mb_id_, "DE")}));
  PutCover(kSecond, JpegBytes());
  Start();
  WhenDuring([] { return QApplication::activeModalWidget() != nullptr; }, [&] {
    // Row 1 is the second release; Button1 confirms it.
    QApplication::activeModalWidget()->findChild<QListWidget*>("ListBox_albums")->setCurrentRow(1);
    QApplication::activeModalWidget()->findChild<QPushButton*>("Button1")->click();
  });
  Click("btn_scanner_cd");
  EXPECT_EQ(SearchedName(), QStringLiteral("Saisons II"));
  EXPECT_TRUE(Asked(std::string("/release/") + kSecond + "/front-500"));
  EXPECT_TRUE(CoverShown());
}

TEST_F(ScanFallbackTest, AReleaseWithoutCoverAndACoverThatIsNotAPictureLeaveNoCover) {
  PutDiscIdAnswer(mb_id_, Releases({Release(kFirst, "Saisons", mb_id_, "FR")}));
  Start();
  Click("btn_scanner_cd");
  EXPECT_EQ(SearchedName(), QStringLiteral("Saisons"));
  // The cover is asked for even when none is served, and its absence is neither a message nor a
  // refusal in the log.
  EXPECT_TRUE(Asked("/release/"));
  EXPECT_FALSE(std::filesystem::exists(Temp() / "jaquette.jpg"));
  EXPECT_FALSE(CoverShown());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_FALSE(Logged(workflow::kCoverRefusedMessage));

  // A second scan now gets an answer that is not a picture, which is logged as refused and leaves
  // no file.
  PutCover(kFirst, "<html>not a picture</html>");
  Click("btn_scanner_cd");
  EXPECT_EQ(SearchedName(), QStringLiteral("Saisons"));
  EXPECT_TRUE(Logged(workflow::kCoverRefusedMessage));
  EXPECT_FALSE(std::filesystem::exists(Temp() / "jaquette.jpg"));
  EXPECT_FALSE(CoverShown());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(ScanFallbackTest, AHostileAnswerIsRefusedAndTheScanGoesOn) {
  // An id that climbs out of folders and a title made of nested arrays instead of a string: the
  // reply is refused, logged, and the scan ends with the nothing-found message.
  PutDiscIdAnswer(mb_id_, R"({"releases": [{"id": "../../../etc", "title": [[[[[]]]]]}]})");
  Start();
  Click("btn_scanner_cd");
  bool refused = false;
  for (const auto& line : LogLines()) refused = refused || line.starts_with(musicbrainz::kRefusedReplyMessage);
  EXPECT_TRUE(refused);
  EXPECT_EQ(dialogs_.messages, std::vector<std::u16string>{cddb::kNothingFoundMessage});
}

TEST_F(ScanFallbackTest, TheCueSheetsCdTextNamesADiscThatNoServiceKnows) {
  const std::filesystem::path cue = images_.path() / "disc.cue";
  std::string sheet = ReadFile(cue);
  // The title line goes right after the TRACK 02 line, so only track 2 gets a title and track 1's
  // stays empty; the disc's performer and title are put at the top.
  sheet.insert(sheet.find('\n', sheet.find("TRACK 02")) + 1, "    TITLE \"Été\"\n");
  WriteFile(cue, "PERFORMER \"Vivaldi\"\nTITLE \"Les Quatre Saisons\"\n" + sheet);
  Start();
  Click("btn_scanner_cd");
  EXPECT_EQ(SearchedName(), QStringLiteral("Les Quatre Saisons"));
  EXPECT_EQ(window_->State().album_en_cours.artiste, u"Vivaldi");
  EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"", u"Été"}));
  // MusicBrainz is still asked first; with no answer there, the CD-Text is used.
  EXPECT_TRUE(Asked("/ws/2/discid/" + mb_id_));
  EXPECT_TRUE(Logged(u"Album trouvé dans le CD-Text"));
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(ScanFallbackTest, WithBothFallbacksOffNothingButCddbIsAsked) {
  const std::filesystem::path cue = images_.path() / "disc.cue";
  WriteFile(cue, "TITLE \"Saisons sur CD-Text\"\n" + ReadFile(cue));
  PutDiscIdAnswer(mb_id_, Releases({Release(kFirst, "Saisons", mb_id_, "FR")}));
  // Both fallbacks are switched off, so neither the ready MusicBrainz answer nor the CD-Text title
  // is used.
  Start("utiliser_musicbrainz=0\r\nutiliser_cdtext=0\r\n");
  Click("btn_scanner_cd");
  EXPECT_FALSE(Asked("/ws/2/"));
  EXPECT_FALSE(Logged(u"Recherche dans le CD-Text du disque"));
  EXPECT_EQ(dialogs_.messages, std::vector<std::u16string>{cddb::kNothingFoundMessage});
}

TEST_F(ScanFallbackTest, TheArchivesCoverBecomesAJpegOrIsLoggedWhenItCannotBeWritten) {
  // A PNG with transparency, as the archive may send.
  QImage image(12, 10, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  PutDiscIdAnswer(mb_id_, Releases({Release(kFirst, "Saisons", mb_id_, "FR")}));
  PutCover(kFirst, Encoded(image, "PNG"));
  Start();
  Click("btn_scanner_cd");
  const std::string cover = ReadFile(Temp() / "jaquette.jpg");
  QImage written;
  ASSERT_TRUE(written.loadFromData(QByteArray::fromStdString(cover), "JPEG"));
  EXPECT_EQ(written.size(), QSize(12, 10));
  EXPECT_TRUE(CoverShown());
  // Only the JPEG is left in the temporary folder, with no PNG or side file beside it.
  EXPECT_EQ(FolderNames(Temp()), std::vector<std::string>{"jaquette.jpg"});

  // A folder in the cover file's place (the scan keeps folders): the file cannot be
  // written, which the log says, and the scan goes on to the catalogue search.
  const auto catalogue_searches = [&] {
    size_t n = 0;
    for (const auto& path : Paths()) n += path == "/application/ripper/audio_fonction_ripper.php";
    return n;
  };
  const size_t searches_before = catalogue_searches();
  std::filesystem::remove(Temp() / "jaquette.jpg");
  // A folder in place of the cover file makes the write fail.
  std::filesystem::create_directory(Temp() / "jaquette.jpg");
  Click("btn_scanner_cd");
  EXPECT_TRUE(Logged(std::u16string(workflow::kCoverNotWrittenMessage) +
                     window::ToU16(QString::fromStdString((Temp() / "jaquette.jpg").string()))));
  EXPECT_FALSE(CoverShown());
  // The catalogue search still happens after the failed cover write, with no message and the rip
  // button enabled.
  EXPECT_GT(catalogue_searches(), searches_before);
  EXPECT_EQ(SearchedName(), QStringLiteral("Saisons"));
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(Enabled("btn_rip_cd"));
}

}  // namespace
}  // namespace qm::test
