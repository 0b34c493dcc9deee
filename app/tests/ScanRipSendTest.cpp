// The three steps through the real window: a disc image scanned against the
// reference server, ripped through the engine and `lame`, and sent to the catalogue;
// the stops, the missing files and the faults the window must survive.
#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QUrl>
#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

#include "app/catalogue/Transport.h"
#include "app/cddb/CddbLookup.h"
#include "app/tests/support/WindowFixture.h"
#include "app/window/QtText.h"
#include "app/workflow/RipReportLink.h"
#include "app/workflow/ScanWorkflow.h"
#include "app/workflow/SendWorkflow.h"
#include "common/TextCodec.h"
#include "tests/support/Until.h"

namespace qm::test {
namespace {

// The lengths in seconds of the disc image's three tracks, matched by position with kTitles. At 75
// sectors a second, track 1 spans 225 sectors, and the damage tests below count on that.
constexpr char kSeconds[] = "3,2,2.5";
// These are the titles the xmcd entry gives the tracks. The accented "Été" shows whether accents
// survive the lookup, the grid and the ID3 tags.
const std::vector<std::string> kTitles = {"Le Printemps", "L'Été", "L'Automne"};

// Title, track number, comment and picture of an MP3's ID3v2 tag, read by mutagen.
std::string Id3v2Summary(const std::filesystem::path& file) {
  // The script prints TIT2, TPE1, TALB, TRCK and the first COMM frame joined by '|'. It then
  // appends one '|APIC=desc/type/mime/sha1' field per embedded picture, so a tag without a picture
  // ends after COMM. A missing text frame or COMM makes Python raise, which the exit-code check
  // reports.
  const char* script =
      "import sys, hashlib\n"
      "from mutagen.id3 import ID3\n"
      "t = ID3(sys.argv[1])\n"
      "print('TIT2=' + str(t['TIT2']), 'TPE1=' + str(t['TPE1']), 'TALB=' + str(t['TALB']),\n"
      "      'TRCK=' + str(t['TRCK']), 'COMM=' + str(t.getall('COMM')[0]), sep='|', end='')\n"
      "for p in t.getall('APIC'):\n"
      "    print('|APIC=%s/%d/%s/%s' % (p.desc, p.type, p.mime, hashlib.sha1(p.data).hexdigest()), end='')\n";
  // The script goes inline with -c and the MP3 path is its first argument, so nothing is written
  // to disk.
  const ProcessResult r = RunProcess({"/usr/bin/python3", "-c", script, file.string()});
  // A non-zero exit is recorded with the interpreter's error text, but the output is still
  // returned, so the caller's comparison fails as well.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

// This is the container length in seconds as ffprobe reports it. With csv=p=0 the output is only
// the number.
double Duration(const std::filesystem::path& file) {
  const ProcessResult r = RunProcess(
      {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Empty output gives -1, which no expected length is near. Otherwise std::stod parses the number
  // and ignores the trailing newline.
  return r.out.empty() ? -1 : std::stod(r.out);
}

// The hex SHA-1 of the file's bytes is what ties the picture embedded in each tag to the cover
// file.
std::string Sha1(const std::filesystem::path& file) {
  const ProcessResult r = RunProcess({"sha1sum", file.string()});
  // sha1sum prints the 40-character digest before the file name, and only the digest is kept.
  // Empty output gives an empty string.
  return r.out.substr(0, 40);
}

// Receives the URLs the window hands to the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  // Every URL received, as text and in order. Tests compare the whole list, so an extra open would
  // show.
  QStringList urls;

 public slots:
  // QDesktopServices::setUrlHandler is given this method by the name "Open" and Qt calls it
  // through the meta-object. That is why it is a slot and why the file includes its moc output.
  void Open(const QUrl& url) { urls << url.toString(); }
};

// Each test starts with the disc already inserted and its xmcd entry stored. The catalogue server
// and the window start only when a test asks, so a test can change the seed or the config first.
class ScanRipSendTest : public WindowFixture {
 protected:
  // The identification comes from the inserted image, and the xmcd entry is stored under its disc
  // id in the "classical" category. So the lookup finds one match unless a test adds another.
  void SetUp() override {
    WindowFixture::SetUp();
    identification_ = InsertDisc(kSeconds);
    // The disc id is the identification up to its first space. With no space, find returns npos
    // and the whole string is kept.
    disc_id_ = identification_.substr(0, identification_.find(' '));
    PutXmcd("classical", disc_id_, XmcdEntry(disc_id_, "Vivaldi / Les Quatre Saisons", kTitles));
  }

  // Starts the catalogue with the seed, then writes the config and opens the window. Seed lines
  // name an album, its id, a barcode or a track. The default seed holds one album with one
  // barcode.
  void Start(const std::string& seed = "album Les Quatre Saisons\nid QS-1\nbarcode 3760123450012\n") {
    StartServer(seed);
    WriteConfig();
    OpenWindow();
  }

  // The third column of each row: the track's state during the rip, its verdict after.
  QStringList RowStates() const {
    QStringList states;
    // This reads the QTableWidget directly, which holds one row per track (three here) while
    // GridRowCount reports four. A cell not yet created yields an empty string rather than a null
    // dereference.
    auto* grid = Find<QTableWidget>("JvStringGrid2");
    for (int row = 0; row < grid->rowCount(); ++row) {
      states << (grid->item(row, 2) != nullptr ? grid->item(row, 2)->text() : QString());
    }
    return states;
  }

  // The whole identification as InsertDisc returned it; the scan log quotes it in full.
  std::string identification_;
  // The leading disc id, used as the xmcd key.
  std::string disc_id_;
};

TEST_F(ScanRipSendTest, TheWholeRoadFromTheDiscToTheCatalogue) {
  Start();
  Click("btn_scanner_cd");
  // Scan: the log starts afresh, the lookup filled the album, the catalogue search the combo.
  const std::vector<std::u16string> log = LogLines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], u"*****************************************");
  // The identification is quoted whole, so this log line carries every field InsertDisc returned,
  // not just the disc id.
  EXPECT_EQ(log[1], u"Identifiant du CD : \"" + window::ToU16(QString::fromStdString(identification_)) + u"\"");
  EXPECT_EQ(log[2], u"Recherche sur freedb");
  EXPECT_TRUE(Logged(u"Album trouvé"));
  EXPECT_EQ(Find<QLineEdit>("Edit_nom_album_recherche")->text(), QStringLiteral("Les Quatre Saisons"));
  auto* albums = Find<QComboBox>("ComboBoxEx_liste_album");
  // One catalogue album matches the name the lookup found, and it is selected at once.
  ASSERT_EQ(albums->count(), 1);
  EXPECT_EQ(albums->currentIndex(), 0);
  EXPECT_EQ(Find<QListWidget>("lstCodeBarre")->count(), 0);  // barcodes come with a choice
  EXPECT_TRUE(Enabled("btn_rip_cd"));
  EXPECT_FALSE(Enabled("Btn_envoi_piste"));
  EXPECT_TRUE(dialogs_.messages.empty());

  // Rip: during it the panel covers the steps; after it the grid has one row per track.
  bool seen_running = false;
  // The check runs while the disc bar shows more than zero, that is inside the rip. seen_running
  // stays false if it never fires, so the assertion after the click also proves the rip was seen
  // mid-way.
  WhenProgress("ProgressBar2", [](int v) { return v > 0; }, [&] {
    seen_running = window_->State().bool_scan_en_cours && Shown("Panel_rip") &&
                   Enabled("btn_stop") && !Enabled("btn_rip_cd");
  });
  // Click returns once the rip is over, so the checks that follow see the end state with both bars
  // at 100.
  Click("btn_rip_cd");
  EXPECT_TRUE(seen_running);
  EXPECT_FALSE(Shown("Panel_rip"));
  EXPECT_FALSE(Enabled("btn_rip_cd"));
  EXPECT_FALSE(Enabled("btn_stop"));
  EXPECT_TRUE(Enabled("Btn_envoi_piste"));
  EXPECT_EQ(Find<QProgressBar>("ProgressBar1")->value(), 100);
  EXPECT_EQ(Find<QProgressBar>("ProgressBar2")->value(), 100);
  EXPECT_TRUE(Find<QStatusBar>("StatusBar1")->currentMessage().startsWith(
      QStringLiteral("Rip terminé : 3 piste(s) en ")));
  // Four rows for three tracks, while GridTitle numbers tracks from 1.
  ASSERT_EQ(window_->GridRowCount(), 4);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(window::ToU16(QString::fromStdString(kTitles[n - 1])), window_->GridTitle(n));
    // Each track's file path appears in the log, which ties the rows to TrackFile(n).
    EXPECT_TRUE(Logged(window::ToU16(QString::fromStdString(TrackFile(n).string()))));
  }
  EXPECT_TRUE(Logged(u"Fin scan CD"));

  // The operator edits a title and drops a cover; then the send.
  window_->findChild<QTableWidget*>("JvStringGrid2")->item(1, 1)->setText(QStringLiteral("L'Été (allegro)"));
  // A 64×48 PNG is dropped, not a JPEG, so the existence check on jaquette.jpg shows the drop
  // produced the send's cover file from it.
  QImage picture(64, 48, QImage::Format_ARGB32);
  picture.fill(Qt::darkCyan);
  const std::filesystem::path dropped = system_temp_.path() / "pochette.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(dropped.string()), "PNG"));
  DropFiles({dropped});
  ASSERT_TRUE(std::filesystem::exists(Temp() / "jaquette.jpg"));
  bool seen_sending = false;
  // Armed for the first upload: the window is sampled while sending, with the stop button enabled
  // and the send button disabled.
  WhenUploadStarts(1, [&] {
    seen_sending = window_->State().bool_envoi_en_cours && Shown("Panel_envoi_en_cours") &&
                   Enabled("btn_stopper_envoi") && !Enabled("Btn_envoi_piste");
  });
  Click("Btn_envoi_piste");
  EXPECT_TRUE(seen_sending);
  EXPECT_FALSE(Shown("Panel_envoi_en_cours"));
  EXPECT_FALSE(Enabled("btn_stopper_envoi"));
  EXPECT_FALSE(Enabled("Btn_envoi_piste"));
  EXPECT_TRUE(Logged(u"Envoi de toutes les pistes MP3 terminé."));
  EXPECT_TRUE(dialogs_.messages.empty());

  // StoredAlbums reads what the server keeps: one album, marked available after a complete send.
  const std::vector<StoredAlbum> stored = StoredAlbums(*server_);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored[0].disponible);
  // The cover sent is the dropped picture as the send's JPEG cover file, embedded in
  // every track and uploaded as it is.
  ASSERT_FALSE(stored[0].jaquette.empty());
  // Byte equality: the server keeps the cover file exactly as uploaded.
  EXPECT_EQ(ReadFile(server_->DataDir() / stored[0].jaquette), ReadFile(Temp() / "jaquette.jpg"));
  ASSERT_EQ(stored[0].pistes.size(), 3u);
  // The same hash must appear in each track's APIC frame, of type 3 (front cover) and with the
  // description Cover.
  const std::string cover_sha1 = Sha1(Temp() / "jaquette.jpg");
  const std::vector<std::string> sent_titles = {"Le Printemps", "L'Été (allegro)", "L'Automne"};
  const std::vector<double> seconds = {3, 2, 2.5};
  for (int n = 1; n <= 3; ++n) {
    const StoredTrack& track = stored[0].pistes[n - 1];
    EXPECT_EQ(track.num_piste, n);
    EXPECT_EQ(track.titre, sent_titles[n - 1]);
    // The whole summary is compared. Artist and album come from the xmcd line "Vivaldi / Les
    // Quatre Saisons", the track number carries no total, and each tag has one comment and exactly
    // one picture.
    EXPECT_EQ(Id3v2Summary(track.fichier),
              "TIT2=" + sent_titles[n - 1] + "|TPE1=Vivaldi|TALB=Les Quatre Saisons|TRCK=" +
                  std::to_string(n) + "|COMM=créé avec Quavermill Ripper|APIC=Cover/3/image/jpeg/" +
                  cover_sha1);
    // Encoded lengths stay within 0.1 s of the disc's; the streamed n names the failing track.
    EXPECT_NEAR(Duration(track.fichier), seconds[n - 1], 0.1) << n;
  }
}

TEST_F(ScanRipSendTest, SeveralMatchesAreOfferedInTheChooser) {
  // A second xmcd entry in another category gives the same disc id two matches, which opens the
  // chooser.
  PutXmcd("rock", disc_id_, XmcdEntry(disc_id_, "Autre / Album Rock", {"r1", "r2", "r3"}));
  // The catalogue holds only Album Rock, so the catalogue search finds an album only if the
  // chooser's pick is used rather than the first match.
  Start("album Album Rock\n");
  QStringList offered;
  // Acts once a modal dialog is active: it records every offered entry, selects the last one and
  // confirms with Button1.
  WhenDuring([] { return QApplication::activeModalWidget() != nullptr; }, [&] {
    auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    auto* list = chooser->findChild<QListWidget*>("ListBox_albums");
    for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
    list->setCurrentRow(list->count() - 1);
    chooser->findChild<QPushButton*>("Button1")->click();
  });
  Click("btn_scanner_cd");
  // The Vivaldi entry is offered first, so choosing the last entry picks Rock.
  EXPECT_EQ(offered, (QStringList{QStringLiteral("Vivaldi / Les Quatre Saisons"),
                                  QStringLiteral("Autre / Album Rock")}));
  EXPECT_TRUE(Logged(u"Plusieurs albums trouvés"));
  EXPECT_EQ(Find<QLineEdit>("Edit_nom_album_recherche")->text(), QStringLiteral("Album Rock"));
  // The album's track list also comes from the chosen entry, whose first title is r1.
  EXPECT_EQ(window_->State().album_en_cours.liste_pistes.front(), u"r1");
}

TEST_F(ScanRipSendTest, CancellingTheChooserOnBothServersEndsWithTheNothingFoundMessage) {
  PutXmcd("rock", disc_id_, XmcdEntry(disc_id_, "Autre / Album Rock", {"r1", "r2", "r3"}));
  Start();
  int shown = 0;
  // Each firing cancels the open chooser with Button2 and re-arms itself, so every chooser that
  // appears is cancelled and counted. The std::function is captured by reference and lives until
  // the test ends.
  std::function<void()> cancel_next = [&] {
    WhenDuring([] { return QApplication::activeModalWidget() != nullptr; }, [&] {
      ++shown;
      QApplication::activeModalWidget()->findChild<QPushButton*>("Button2")->click();
      cancel_next();
    });
  };
  cancel_next();
  Click("btn_scanner_cd");
  EXPECT_EQ(shown, 2);  // the freedb mirror, then the gateway
  // No name was found, so the catalogue search finds nothing and says nothing.
  EXPECT_EQ(dialogs_.messages, std::vector<std::u16string>{cddb::kNothingFoundMessage});
  // Nothing was chosen, so the album table stays empty and the rip stays disabled.
  EXPECT_TRUE(window_->State().tableau_album.empty());
  EXPECT_FALSE(Enabled("btn_rip_cd"));
}

TEST_F(ScanRipSendTest, StopDuringTheRipKeepsTheRowsAndTheBarsWhereTheyStoppedAndAllowsARestart) {
  // The default seed, started by hand so the config can allow only one encoder.
  StartServer("album Les Quatre Saisons\nid QS-1\nbarcode 3760123450012\n");
  // One encoder: the stop comes while track 1 is read, so track 3 is never begun (with
  // several, later tracks are read while earlier ones encode).
  WriteConfig("encodeurs_paralleles=1\r\n");
  OpenWindow();
  Click("btn_scanner_cd");
  int track_bar_at_stop = -1;
  // Stop is clicked when the disc bar first passes zero, and the track bar is sampled right after.
  // The later check therefore compares against the value at the stop, not a fixed number.
  WhenProgress("ProgressBar2", [](int v) { return v > 0; }, [&] {
    Click("btn_stop");
    track_bar_at_stop = Find<QProgressBar>("ProgressBar1")->value();
  });
  Click("btn_rip_cd");
  // Stopped as track 2 began: the engine's last figures (100 and 100) are not shown.
  EXPECT_EQ(Find<QProgressBar>("ProgressBar1")->value(), track_bar_at_stop);
  // One track of three done: 100/3 shows as 33.
  EXPECT_EQ(Find<QProgressBar>("ProgressBar2")->value(), 33);
  const QString status = Find<QStatusBar>("StatusBar1")->currentMessage();
  EXPECT_TRUE(status.startsWith(QStringLiteral("Rip interrompu — piste 2/3 à "))) << status.toStdString();
  EXPECT_TRUE(status.endsWith(QStringLiteral(", disque à 33 %"))) << status.toStdString();
  // Track 1 finished, track 2 cut off, track 3 never started; the rows keep these states rather
  // than being reset.
  EXPECT_EQ(RowStates(), (QStringList{QStringLiteral("ripée"), QStringLiteral("interrompue"),
                                      QStringLiteral("à ripper")}));
  EXPECT_EQ(window_->GridTitle(2), u"L'Été");
  EXPECT_TRUE(Logged(u"Scan CD annulé"));
  EXPECT_TRUE(window_->State().bool_stop);
  EXPECT_FALSE(window_->State().bool_scan_en_cours);
  EXPECT_TRUE(Enabled("btn_rip_cd"));
  EXPECT_FALSE(Enabled("btn_stop"));
  EXPECT_FALSE(Enabled("Btn_envoi_piste"));
  EXPECT_FALSE(Shown("Panel_rip"));
  EXPECT_EQ(window_->GridRowCount(), 4);
  // Three file entries are kept, though only track 1 is complete and track 3 has no file.
  EXPECT_EQ(window_->State().album_en_cours.liste_fichier_pistes.size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(TrackFile(3)));

  Click("btn_rip_cd");  // a second rip of the same disc runs to its end
  // A full rip re-enables the send, which the stopped rip left disabled.
  EXPECT_TRUE(Enabled("Btn_envoi_piste"));
  EXPECT_EQ(window_->GridRowCount(), 4);
}

TEST_F(ScanRipSendTest, ADamagedDiscIsRippedWholeReportedAndSentOnlyIfTheOperatorSaysSo) {
  // Sectors 75-89 of track 1, and 220-229 across the end of track 1 (225 sectors long).
  environment_.Set("QM_CD_UNREADABLE", (images_.path() / "disc.cue").string() + "=75-89,220-229");
  Start();
  ScanAndRip();
  // Times are mm:ss.ff at 75 frames a second, with exclusive ends. Sector 75 is 00:01.00 and 90 is
  // 00:01.15; 220 is 00:02.70 and 225 is 00:03.00. Track 2 begins at sector 225, so its part
  // starts at 00:00.00 while sector numbers stay absolute.
  const std::u16string line1 =
      u"Piste 1 : passages illisibles remplacés par du silence : 20 secteurs en 2 plages : "
      u"00:01.00-00:01.15 (secteurs 75-89), 00:02.70-00:03.00 (secteurs 220-224)";
  const std::u16string line2 =
      u"Piste 2 : passages illisibles remplacés par du silence : 5 secteurs en 1 plage : "
      u"00:00.00-00:00.05 (secteurs 225-229)";
  EXPECT_TRUE(Logged(line1));
  EXPECT_TRUE(Logged(line2));
  // Disc totals: 15+5+5 = 25 sectors in three ranges over two tracks, each range prefixed with its
  // track.
  EXPECT_EQ(Find<QStatusBar>("StatusBar1")->currentMessage(),
            QStringLiteral("Rip terminé : 2 piste(s) sur 3 avec des passages illisibles remplacés "
                           "par du silence : 25 secteurs en 3 plages : "
                           "piste 1 00:01.00-00:01.15 (secteurs 75-89), "
                           "piste 1 00:02.70-00:03.00 (secteurs 220-224), "
                           "piste 2 00:00.00-00:00.05 (secteurs 225-229)"));
  auto* grid = Find<QTableWidget>("JvStringGrid2");
  // Each damaged title cell lists its ranges in its tooltip; undamaged track 3 has none.
  EXPECT_TRUE(grid->item(0, 1)->toolTip().endsWith(
      QStringLiteral("00:01.00-00:01.15 (secteurs 75-89), 00:02.70-00:03.00 (secteurs 220-224)")));
  EXPECT_TRUE(grid->item(1, 1)->toolTip().endsWith(QStringLiteral("00:00.00-00:00.05 (secteurs 225-229)")));
  EXPECT_TRUE(grid->item(2, 1)->toolTip().isEmpty());
  const std::vector<double> seconds = {3, 2, 2.5};
  // Silence replaces the unreadable sectors, so every track keeps its full length.
  for (int n = 1; n <= 3; ++n) EXPECT_NEAR(Duration(TrackFile(n)), seconds[n - 1], 0.1) << n;

  dialogs_.confirm_answer = false;  // the operator stops
  Click("Btn_envoi_piste");
  // One question comes before anything is sent, and the damage list must appear inside it with
  // lines ended by \r\n.
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_NE(dialogs_.questions[0].find(
                u"25 secteurs en 3 plages, passages illisibles remplacés par du silence.\r\n"
                u"Piste 1 : 00:01.00-00:01.15 (secteurs 75-89)\r\n"
                u"Piste 1 : 00:02.70-00:03.00 (secteurs 220-224)\r\n"
                u"Piste 2 : 00:00.00-00:00.05 (secteurs 225-229)\r\n"),
            std::u16string::npos);
  // Answering No uploads no track and leaves the send button available.
  EXPECT_TRUE(StoredAlbums(*server_)[0].pistes.empty());
  EXPECT_TRUE(Enabled("Btn_envoi_piste"));

  dialogs_.confirm_answer = true;  // the operator sends anyway
  Click("Btn_envoi_piste");
  // The second click asks again, and Yes uploads all three tracks.
  EXPECT_EQ(dialogs_.questions.size(), 2u);
  EXPECT_EQ(StoredAlbums(*server_)[0].pistes.size(), 3u);
}

TEST_F(ScanRipSendTest, ManyDamagedRangesAreNamedTenAtMostExceptInTheReport) {
  // Twelve single sectors of track 1: 0, 10, 20, ..., 110.
  std::string sectors;
  // Twelve separate one-sector ranges, all inside track 1, which ends before sector 225.
  for (int i = 0; i < 12; ++i) {
    if (i > 0) sectors += ',';
    sectors += std::to_string(i * 10);
  }
  environment_.Set("QM_CD_UNREADABLE", (images_.path() / "disc.cue").string() + "=" + sectors);
  Start();
  ScanAndRip();
  // The first ten ranges as the log and status bar name them. Sector 70 is 00:00.70 but 80 is
  // 00:01.05, a second being 75 sectors, and each range ends one frame later.
  const std::u16string shown =
      u"00:00.00-00:00.01 (secteur 0), 00:00.10-00:00.11 (secteur 10), "
      u"00:00.20-00:00.21 (secteur 20), 00:00.30-00:00.31 (secteur 30), "
      u"00:00.40-00:00.41 (secteur 40), 00:00.50-00:00.51 (secteur 50), "
      u"00:00.60-00:00.61 (secteur 60), 00:00.70-00:00.71 (secteur 70), "
      u"00:01.05-00:01.06 (secteur 80), 00:01.15-00:01.16 (secteur 90)";
  // The log counts all twelve, names ten and adds the two left over.
  EXPECT_TRUE(Logged(u"Piste 1 : passages illisibles remplacés par du silence : 12 secteurs en "
                     u"12 plages : " + shown + u" … et 2 autres"));
  // The status bar names the same ten, each prefixed with its track, and ends with the count of
  // the rest.
  EXPECT_TRUE(Find<QStatusBar>("StatusBar1")->currentMessage().endsWith(
      QStringLiteral("piste 1 00:01.15-00:01.16 (secteur 90), … et 2 autres")));
  // Unlike the log and status bar, the report names all twelve on one line, with sector 100 at
  // 00:01.25 and 110 at 00:01.35. It is read as UTF-8 bytes, so the expected text is encoded to
  // match.
  const std::string report = ReadFile(Temp() / "rapport_rip.txt");
  EXPECT_NE(report.find(text::EncodeUtf8(shown) + ", 00:01.25-00:01.26 (secteur 100), "
                        "00:01.35-00:01.36 (secteur 110)\n"),
            std::string::npos)
      << report;
}

TEST_F(ScanRipSendTest, StopDuringTheSendEndsTheUploadAndTheNextSendBringsTheRestAndTheCover) {
  Start();
  ScanAndRip();
  // A cover file present from the start: the stopped send must not upload it, but the complete one
  // must.
  WriteFile(Temp() / "jaquette.jpg", "\xff\xd8\xff\xe0jpeg");
  // Stop is clicked as track 2's upload starts. Only track 1 is kept, and track 3 is never begun,
  // which the absent log line for track 3 checks.
  WhenUploadStarts(2, [&] { Click("btn_stopper_envoi"); });
  Click("Btn_envoi_piste");  // the question's default: No
  EXPECT_TRUE(Logged(u"Demande d'arrêt de l'envoi des pistes pris en compte."));
  EXPECT_TRUE(Logged(u"Arrêt de l'envoi des pistes."));
  EXPECT_FALSE(Logged(u"Btn_envoi_pisteClick 1 " + window::ToU16(QString::fromStdString(TrackFile(3).string()))));
  std::vector<StoredAlbum> stored = StoredAlbums(*server_);
  ASSERT_EQ(stored[0].pistes.size(), 1u);  // the upload under way ended with the stop
  EXPECT_TRUE(stored[0].jaquette.empty());
  EXPECT_FALSE(stored[0].disponible);
  // The availability question lists tracks 2 and 3 as missing out of 3, and the default answer
  // leaves the album unavailable.
  EXPECT_EQ(dialogs_.questions, std::vector<std::u16string>{workflow::QuestionDisponibilite({2, 3}, 3)});
  EXPECT_FALSE(window_->State().bool_envoi_en_cours);
  EXPECT_FALSE(Shown("Panel_envoi_en_cours"));

  // A second send completes the album with all three tracks, and the album becomes available.
  Click("Btn_envoi_piste");
  stored = StoredAlbums(*server_);
  ASSERT_EQ(stored[0].pistes.size(), 3u);
  // The cover sent is the dropped picture as the send's JPEG cover file, embedded in
  // every track and uploaded as it is.
  ASSERT_FALSE(stored[0].jaquette.empty());
  EXPECT_EQ(ReadFile(server_->DataDir() / stored[0].jaquette), ReadFile(Temp() / "jaquette.jpg"));
  EXPECT_TRUE(stored[0].disponible);
}

TEST_F(ScanRipSendTest, AMissingTrackIsReportedAndATmpLeftByARewriteIsRecovered) {
  Start();
  ScanAndRip();
  // Track 2 exists only under its .tmp name, and track 3 is gone.
  std::filesystem::rename(TrackFile(2), TrackFile(2).string() + ".tmp");
  std::filesystem::remove(TrackFile(3));
  Click("Btn_envoi_piste");
  const std::u16string track2 = window::ToU16(QString::fromStdString(TrackFile(2).string()));
  const std::u16string track3 = window::ToU16(QString::fromStdString(TrackFile(3).string()));
  // The send renames the .tmp back to .mp3, logging both the start and the end of the rename.
  EXPECT_TRUE(Logged(u"renommage du tmp en mp3 " + track2));
  EXPECT_TRUE(Logged(u"renommage terminé " + track2));
  EXPECT_TRUE(Logged(u"Problème la piste est introuvable"));
  // Exactly one message, naming track 3's path, with \r\n kept in the text.
  EXPECT_EQ(dialogs_.messages,
            std::vector<std::u16string>{
                u"La piste à envoyer n'est pas accessible \"" + track3 +
                u"\", vous devrez soit supprimer l'album et réessayer soit passer par le "
                u"Backoffice\r\npour rajouter manuellement la piste"});
  EXPECT_FALSE(std::filesystem::exists(TrackFile(3)));  // no tag-only file was made
  const std::vector<StoredAlbum> stored = StoredAlbums(*server_);
  // Tracks 1 and 2 arrive; the recovered file goes as track 2 with its tag and its full 2 seconds.
  ASSERT_EQ(stored[0].pistes.size(), 2u);
  EXPECT_EQ(stored[0].pistes[1].num_piste, 2);
  EXPECT_NE(Id3v2Summary(stored[0].pistes[1].fichier).find("TRCK=2|"), std::string::npos);
  EXPECT_NEAR(Duration(stored[0].pistes[1].fichier), 2, 0.1);
  // The missing track is named before the album is made available; No keeps it hidden.
  EXPECT_EQ(dialogs_.questions, std::vector<std::u16string>{workflow::QuestionDisponibilite({3}, 3)});
  EXPECT_FALSE(stored[0].disponible);
  // Row 2's send column records why track 3 failed, and the send stays enabled for a retry.
  EXPECT_EQ(Find<QTableWidget>("JvStringGrid2")->item(2, 3)->text(),
            QStringLiteral("échec : fichier introuvable"));
  EXPECT_TRUE(Enabled("Btn_envoi_piste"));
}

TEST_F(ScanRipSendTest, AFileAnotherProgramHoldsFailsItsTrackAloneAndIsSentAgainUnderItsNumber) {
  Start();
  ScanAndRip();
  // Another program holds the file: it exists but its tags cannot be written, so it is
  // not uploaded without them.
  const int fd = open(TrackFile(2).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  Click("Btn_envoi_piste");
  EXPECT_TRUE(dialogs_.messages.empty());
  // No error dialog: the failure shows only in the grid and in the question, which names track 2
  // as missing.
  EXPECT_EQ(dialogs_.questions, std::vector<std::u16string>{workflow::QuestionDisponibilite({2}, 3)});
  EXPECT_FALSE(window_->State().bool_envoi_en_cours);
  EXPECT_FALSE(Shown("Panel_envoi_en_cours"));
  auto* grid = Find<QTableWidget>("JvStringGrid2");
  // Column 3 holds each track's send result: tracks 1 and 3 sent, track 2 failed with its reason
  // in parentheses.
  EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("envoyée"));
  EXPECT_TRUE(grid->item(1, 3)->text().startsWith(QStringLiteral("échec : étiquettes non écrites (")))
      << grid->item(1, 3)->text().toStdString();
  EXPECT_EQ(grid->item(2, 3)->text(), QStringLiteral("envoyée"));
  std::vector<StoredAlbum> stored = StoredAlbums(*server_);
  ASSERT_EQ(stored[0].pistes.size(), 2u);
  // Track 3 is stored second but keeps its own number; the failure does not shift the numbering.
  EXPECT_EQ(stored[0].pistes[1].num_piste, 3);
  EXPECT_FALSE(stored[0].disponible);
  EXPECT_TRUE(Enabled("Btn_envoi_piste"));

  close(fd);  // the file is free again: the next click sends it alone, as track 2
  Click("Btn_envoi_piste");
  stored = StoredAlbums(*server_);
  ASSERT_EQ(stored[0].pistes.size(), 3u);
  // After the retry, track 2 sits between 1 and 3 with its number, title and tag.
  EXPECT_EQ(stored[0].pistes[1].num_piste, 2);
  EXPECT_EQ(stored[0].pistes[1].titre, "L'Été");
  EXPECT_NE(Id3v2Summary(stored[0].pistes[1].fichier).find("TRCK=2|"), std::string::npos);
  EXPECT_TRUE(stored[0].disponible);
  // No new question is asked, and the album becomes available.
  EXPECT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(grid->item(1, 3)->text(), QStringLiteral("envoyée"));
  // With every track sent, the send button is disabled.
  EXPECT_FALSE(Enabled("Btn_envoi_piste"));
  EXPECT_TRUE(Logged(u"Envoi de toutes les pistes MP3 terminé."));
  Click("btn_scanner_cd");  // a new scan can start, without a question
  // The log restarts with the separator line, showing the scan ran.
  EXPECT_EQ(LogLines().front(), u"*****************************************");
  EXPECT_EQ(dialogs_.questions.size(), 1u);
}

TEST_F(ScanRipSendTest, ASendWithoutASelectedAlbumIsRefused) {
  Start();
  ScanAndRip();
  Find<QLineEdit>("Edit_nom_album_recherche")->setText(QStringLiteral("Inconnu"));
  Click("JvSpeedButton1");  // nothing found: the combo box is emptied
  // Messages from the failed search are dropped, so only the send's refusal is compared.
  dialogs_.messages.clear();
  Click("Btn_envoi_piste");
  EXPECT_EQ(dialogs_.messages, std::vector<std::u16string>{workflow::kNoAlbumSelectedMessage});
  EXPECT_TRUE(Enabled("Btn_envoi_piste"));
  // No track reached the catalogue.
  EXPECT_TRUE(StoredAlbums(*server_)[0].pistes.empty());
}

TEST_F(ScanRipSendTest, OneSendKeepsToTheAlbumSelectedWhenItStarted) {
  // Two albums; the second already holds one track, t.
  Start("album Les Quatre Saisons\nid QS-1\nalbum Les Quatre Saisons (bis)\nid QS-2\ntrack t\n");
  ScanAndRip();
  auto* albums = Find<QComboBox>("ComboBoxEx_liste_album");
  ASSERT_EQ(albums->count(), 2);
  // The selection moves to the second album during the first upload, yet the send must keep
  // sending to QS-1.
  WhenUploadStarts(1, [&] { albums->setCurrentIndex(1); });
  Click("Btn_envoi_piste");
  const std::vector<StoredAlbum> stored = StoredAlbums(*server_);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].id_album, "QS-1");
  EXPECT_EQ(stored[0].pistes.size(), 3u);
  EXPECT_TRUE(stored[0].disponible);
  EXPECT_EQ(stored[1].pistes.size(), 1u);  // only the track it already held
}

TEST_F(ScanRipSendTest, SearchingAgainAndChoosingAnAlbumShowItsBarcodes) {
  Start("album Saisons I\nid S-1\nbarcode 111\nbarcode 112\nalbum Saisons II\nid S-2\nbarcode 222\n");
  // No scan here: a manual search by name fills the combo with both albums.
  Find<QLineEdit>("Edit_nom_album_recherche")->setText(QStringLiteral("Saisons"));
  Click("JvSpeedButton1");
  auto* albums = Find<QComboBox>("ComboBoxEx_liste_album");
  ASSERT_EQ(albums->count(), 2);
  // The first album is selected at once, with its two barcodes listed and its name in Edit1. The
  // rip is enabled without a scan.
  EXPECT_EQ(albums->currentIndex(), 0);
  auto barcodes = [&] {
    QStringList codes;
    auto* list = Find<QListWidget>("lstCodeBarre");
    for (int i = 0; i < list->count(); ++i) codes << list->item(i)->text();
    return codes;
  };
  EXPECT_EQ(barcodes(), (QStringList{QStringLiteral("111"), QStringLiteral("112")}));
  EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), QStringLiteral("Saisons I"));
  EXPECT_TRUE(Enabled("btn_rip_cd"));

  albums->setCurrentIndex(1);  // the operator's choice
  // Changing the selection replaces both the barcode list and the name.
  EXPECT_EQ(barcodes(), QStringList{QStringLiteral("222")});
  EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), QStringLiteral("Saisons II"));

  // The album editor of the back office opens in the desktop's browser.
  UrlCatcher catcher;
  // http URLs go to catcher.Open instead of the browser. The handler is removed right after the
  // click so it does not outlive catcher.
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
  Click("Btn_creer_nouvel_album");
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  // The editor's URL is the server's base URL followed by the back-office path.
  EXPECT_EQ(catcher.urls, QStringList{QString::fromStdString(
                              server_->BaseUrl() + "/quavermill_backoffice/audio_edit_album.php")});
}

TEST_F(ScanRipSendTest, ClosingTheWindowDuringASendStopsAfterTheTrackAndCloses) {
  Start();
  ScanAndRip();
  dialogs_.confirm_answer = true;  // the operator confirms the close
  // Closed once track 1 is tagged, before its upload: the upload is cut off at once.
  WhenUploadStarts(1, [&] { window_->close(); });
  Click("Btn_envoi_piste");
  // Pending events are processed before the window's state is checked.
  ProcessEvents();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_FALSE(window_->State().bool_envoi_en_cours);
  EXPECT_TRUE(StoredAlbums(*server_)[0].pistes.empty());
  // No log line for track 2: the send ended before it.
  EXPECT_FALSE(Logged(u"Btn_envoi_pisteClick 1 " + window::ToU16(QString::fromStdString(TrackFile(2).string()))));
  EXPECT_TRUE(dialogs_.messages.empty());
  // The album stays unavailable, and no error is shown.
  EXPECT_FALSE(StoredAlbums(*server_)[0].disponible);
}

TEST_F(ScanRipSendTest, ClosingTheWindowDuringARipStopsItAndCloses) {
  Start();
  Click("btn_scanner_cd");
  dialogs_.confirm_answer = true;  // the operator confirms the close
  // The window closes while the disc bar shows progress; confirm_answer answers the close
  // question.
  WhenProgress("ProgressBar2", [](int v) { return v > 0; }, [&] { window_->close(); });
  Click("btn_rip_cd");
  ProcessEvents();
  EXPECT_FALSE(window_->isVisible());
  // The close sets the stop flag and leaves no ripper handle.
  EXPECT_TRUE(window_->State().bool_stop);
  EXPECT_EQ(window_->State().handle_ripper, nullptr);
}

TEST_F(ScanRipSendTest, ClosingTheWindowWhileARequestWaitsForAnAbsentServerEndsTheWait) {
  Start();
  server_->Stop();  // the catalogue is away: the search retries without end
  // While the caption shows the waiting message the search is retrying, and closing then must end
  // the wait.
  WhenDuring([&] { return window_->Caption() == catalogue::kWaitingMessage; },
             [&] { window_->close(); });
  Find<QLineEdit>("Edit_nom_album_recherche")->setText(QStringLiteral("Saisons"));
  Click("JvSpeedButton1");
  ProcessEvents();
  EXPECT_FALSE(window_->isVisible());
  // No error dialog follows the close.
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(ScanRipSendTest, TheScanListsTheTracksToRipAndTheRipShowsEachOnesState) {
  StartServer("album Les Quatre Saisons\nid QS-1\n");
  // One encoder: track 2 is seen under way (with several, it may end unseen).
  WriteConfig("encodeurs_paralleles=1\r\n");
  OpenWindow();
  Click("btn_scanner_cd");
  // Right after the scan, the grid already lists the three tracks with their titles.
  ASSERT_EQ(window_->GridRowCount(), 4);
  auto* grid = Find<QTableWidget>("JvStringGrid2");
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(window_->GridTitle(n), window::ToU16(QString::fromStdString(kTitles[n - 1])));
    // Titles are edited once the rip has made the grid the send reads.
    EXPECT_FALSE(grid->item(n - 1, 1)->flags() & Qt::ItemIsEditable);
  }
  // Every track starts as still to be ripped.
  EXPECT_EQ(RowStates(), QStringList(3, QStringLiteral("à ripper")));

  // As track 2 begins: track 1 ripped, its title and the times in the status bar.
  QStringList states_at_track2;
  QString status_at_track2;
  QString bars_at_track2;
  auto* status_bar = Find<QStatusBar>("StatusBar1");
  // The connection lives in a shared_ptr so the lambda can disconnect itself on its first match;
  // later messages would otherwise overwrite the samples.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = QObject::connect(status_bar, &QStatusBar::messageChanged, status_bar, [&](const QString& text) {
    // Messages before track 2 are ignored, and only the first track 2 message is sampled.
    if (!text.startsWith(QStringLiteral("Piste 2/3"))) return;
    QObject::disconnect(*connection);
    states_at_track2 = RowStates();
    status_at_track2 = text;
    bars_at_track2 = Find<QProgressBar>("ProgressBar1")->text() + QLatin1Char('|') +
                     Find<QProgressBar>("ProgressBar2")->text();
  });
  Click("btn_rip_cd");
  // Disconnected again in case no track 2 message came, so the lambda and its references to locals
  // cannot run after the test.
  QObject::disconnect(*connection);
  EXPECT_EQ(states_at_track2, (QStringList{QStringLiteral("ripée"), QStringLiteral("en cours"),
                                           QStringLiteral("à ripper")}));
  // Elapsed time as mm:ss, remaining time as mm:ss or --:--, and speed with a decimal comma or --.
  const QRegularExpression times(QStringLiteral(
      "^Piste 2/3 — L'Été — écoulé \\d\\d:\\d\\d — reste ~(\\d\\d:\\d\\d|--:--) — ×(\\d+,\\d|--)$"));
  EXPECT_TRUE(times.match(status_at_track2).hasMatch()) << status_at_track2.toStdString();
  // Bar texts: the track's percentage at any value, and the disc at 33 % as track 2 begins.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Piste en cours : \\d+ %\\|Disque : 33 %$"))
                  .match(bars_at_track2).hasMatch())
      << bars_at_track2.toStdString();

  // The rebuilt grid: editable titles, every track ripped until its verdict comes.
  ASSERT_EQ(window_->GridRowCount(), 4);
  EXPECT_TRUE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
  // The AccurateRip verdict may already have replaced "ripée", so either state is accepted.
  for (const QString& state : RowStates()) {
    EXPECT_TRUE(state == QStringLiteral("ripée") || state == QStringLiteral("absente de la base"))
        << state.toStdString();
  }
}

TEST_F(ScanRipSendTest, DamageAndAccurateRipSummariesStayTogetherAndEachVerdictSaysWhatItMeans) {
  // The reference server has no AccurateRip entries: the disc is absent from the base.
  environment_.Set("QM_CD_UNREADABLE", (images_.path() / "disc.cue").string() + "=75-89");
  Start();
  ScanAndRip();
  const QString damage = Find<QStatusBar>("StatusBar1")->currentMessage();
  ASSERT_TRUE(damage.startsWith(QStringLiteral("Rip terminé : 1 piste(s) sur 3"))) << damage.toStdString();
  // The AccurateRip summary arrives after the damage summary. The test waits up to 30 s for the
  // status bar to change, processing events meanwhile.
  ASSERT_TRUE(Until(
      [&] {
        ProcessEvents();
        return Find<QStatusBar>("StatusBar1")->currentMessage() != damage;
      },
      std::chrono::seconds(30)))
      << "the AccurateRip summary in the status bar";
  // The verdict is appended to the damage summary instead of replacing it.
  EXPECT_EQ(Find<QStatusBar>("StatusBar1")->currentMessage(),
            damage + QStringLiteral(" — AccurateRip : disque absent de la base"));
  auto* grid = Find<QTableWidget>("JvStringGrid2");
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(grid->item(row, 2)->text(), QStringLiteral("absente de la base"));
    EXPECT_EQ(grid->item(row, 2)->toolTip(),
              QStringLiteral("Ce disque n'est pas dans la base AccurateRip : aucun autre rip ne "
                             "permet de confirmer ou d'infirmer la lecture."));
  }
  // The damaged track's row keeps its colour under its verdict.
  EXPECT_EQ(grid->item(0, 2)->background(), grid->item(0, 1)->background());
  // Track 2's undamaged row has a different colour, so the equality above means something.
  EXPECT_NE(grid->item(0, 2)->background(), grid->item(1, 2)->background());
}

TEST_F(ScanRipSendTest, TheReportLinkHandsTheRipReportToTheDesktop) {
  Start();
  UrlCatcher catcher;
  // file URLs reach catcher instead of the desktop.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  Click("btn_rapport_rip");  // no rip yet: no report
  EXPECT_TRUE(catcher.urls.empty());
  // Before any rip, the link only reports that no report exists.
  EXPECT_EQ(dialogs_.messages, std::vector<std::u16string>{workflow::kRapportAbsent});

  ScanAndRip();
  Click("btn_rapport_rip");
  // The report is handed over as a file URL to rapport_rip.txt in the temp folder, and no new
  // message is shown.
  EXPECT_EQ(catcher.urls, QStringList{QUrl::fromLocalFile(QString::fromStdString(
                                          (Temp() / "rapport_rip.txt").string())).toString()});
  EXPECT_EQ(dialogs_.messages.size(), 1u);

  // A new rip, stopped: the earlier rip's report no longer describes the files.
  Click("JvSpeedButton1");  // searching again allows a new rip
  ASSERT_TRUE(Enabled("btn_rip_cd"));
  // The rip is stopped as soon as the track bar moves.
  WhenProgress("ProgressBar1", [](int v) { return v > 0; }, [&] { Click("btn_stop"); });
  Click("btn_rip_cd");
  Click("btn_rapport_rip");
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  // After the stopped rip the report counts as absent again: no second URL, but a second message.
  EXPECT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(dialogs_.messages,
            (std::vector<std::u16string>{workflow::kRapportAbsent, workflow::kRapportAbsent}));
}

}  // namespace
}  // namespace qm::test

#include "ScanRipSendTest.moc"
