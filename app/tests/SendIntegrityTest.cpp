// The catalogue is never left wrong by a send, and the window says what happened:
// through the real window against the reference server, a server that stops and comes
// back, fault injection, a socket that never answers, a disc image pulled during a rip.
// Each case checks what the catalogue holds afterwards and what the window shows.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/catalogue/Transport.h"
#include "app/tests/support/WindowFixture.h"
#include "app/window/QtText.h"
#include "app/workflow/ActivityGuard.h"
#include "app/workflow/CatalogueSearch.h"
#include "app/workflow/PendingRip.h"
#include "app/workflow/RipWorkflow.h"
#include "app/workflow/ScanWorkflow.h"
#include "app/workflow/SendProgress.h"
#include "app/workflow/SendWorkflow.h"
#include "tests/support/SilentSocket.h"
#include "tests/support/Until.h"

namespace qm::test {
namespace {

const std::vector<std::string> kTitles = {"Le Printemps", "L'Été", "L'Automne"};

class SendIntegrityTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    const std::string id = InsertDisc("3,2,2.5");
    const std::string disc_id = id.substr(0, id.find(' '));
    PutXmcd("classical", disc_id, XmcdEntry(disc_id, "Vivaldi / Les Quatre Saisons", kTitles));
    StartServer("album Les Quatre Saisons\nid QS-1\n");
  }

  void Open(const std::string& extra_config = "") {
    WriteConfig(extra_config);
    OpenWindow();
  }

  // Stops the reference server and starts it again on the same port and data; the
  // stopped one is kept so that its data folder stays.
  void RestartServer() {
    const int port = server_->port();
    const std::filesystem::path data = server_->DataDir();
    server_->Stop();
    stopped_.push_back(std::move(server_));
    server_ = std::make_unique<RefServer>(RefServerOptions{
        .data_dir = data, .xmcd_dir = xmcd_.path(), .extra_args = {"--port", std::to_string(port)}});
  }

  // The catalogue's one album as "available|num:title,num:title".
  std::string Catalogue() const {
    return OneAlbumText(*server_);
  }

  size_t TrackUploadsReceived() const {
    size_t n = 0;
    for (const LoggedRequest& r : server_->Requests()) {
      n += r.target == "/application/ripper/audio_fonction_ripper_upl.php" ? 1 : 0;
    }
    return n;
  }

  QString SendColumn(int row) const {
    const QTableWidgetItem* item = Find<QTableWidget>("JvStringGrid2")->item(row - 1, 3);
    return item != nullptr ? item->text() : QString();
  }
  QString Status() const { return Find<QStatusBar>("StatusBar1")->currentMessage(); }
  static QString Q(const std::u16string& text) { return window::ToQString(text); }

  std::vector<std::unique_ptr<RefServer>> stopped_;
};

TEST_F(SendIntegrityTest, AServerThatStopsDuringTheSendIsWaitedForAndEveryTrackArrives) {
  Open();
  ScanAndRip();
  // Track 2 is tagged, its upload about to start: the server goes away, and comes back
  // while the upload waits in its retry pause.
  WhenUploadStarts(2, [&] { server_->Stop(); });
  WhenDuring([&] { return window_->Caption() == catalogue::kWaitingMessage; },
             [&] { RestartServer(); });
  Click("Btn_envoi_piste");
  EXPECT_TRUE(Logged(catalogue::kWaitingMessage));
  EXPECT_EQ(Catalogue(), "disponible|1:Le Printemps|2:L'Été|3:L'Automne");
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(SendColumn(n), QStringLiteral("envoyée")) << n;
  EXPECT_TRUE(Logged(u"Envoi de toutes les pistes MP3 terminé."));
  EXPECT_EQ(Status(), Q(workflow::BilanEnvoi({}, 3) + u" Album rendu disponible."));
  EXPECT_FALSE(Enabled("Btn_envoi_piste"));
  EXPECT_TRUE(dialogs_.questions.empty());
}

TEST_F(SendIntegrityTest, TheStopEndsAnUploadsPauseAndTheNextClickSendsOnlyTheRest) {
  Open();
  ScanAndRip();
  // Every request fails from track 2's upload on; the operator stops during its pause.
  WhenUploadStarts(2, [&] { server_->SetFaults(1000, 0); });
  WhenDuring([&] { return window_->Caption() == catalogue::kWaitingMessage; }, [&] {
    server_->SetFaults(0, 0);
    Click("btn_stopper_envoi");
  });
  Click("Btn_envoi_piste");
  // After the stop the album stays hidden unless the operator says otherwise (No, the
  // default), and the window says what is missing.
  EXPECT_EQ(Catalogue(), "non disponible|1:Le Printemps");
  EXPECT_EQ(SendColumn(1), QStringLiteral("envoyée"));
  EXPECT_EQ(SendColumn(2), QStringLiteral("échec : serveur injoignable"));
  EXPECT_EQ(SendColumn(3), QStringLiteral("en attente"));
  EXPECT_TRUE(Logged(u"Arrêt de l'envoi des pistes."));
  EXPECT_EQ(dialogs_.questions,
            std::vector<std::u16string>{workflow::QuestionDisponibilite({2, 3}, 3)});
  EXPECT_TRUE(Status().startsWith(Q(workflow::BilanEnvoi({2, 3}, 3) + u" Album non rendu disponible")));
  EXPECT_TRUE(Enabled("Btn_envoi_piste"));

  // The next click sends tracks 2 and 3 only, under their own numbers.
  Click("Btn_envoi_piste");
  EXPECT_EQ(Catalogue(), "disponible|1:Le Printemps|2:L'Été|3:L'Automne");
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(SendColumn(n), QStringLiteral("envoyée")) << n;
  EXPECT_FALSE(Enabled("Btn_envoi_piste"));
  EXPECT_EQ(dialogs_.questions.size(), 1u);
}

// A server that reads an upload whole and then never answers: the stop ends the upload
// at once, the stalled track is not counted as stored, and the album is not made
// available with tracks missing unless the operator says so.
TEST_F(SendIntegrityTest, TheStopEndsAnUploadTheServerStallsOnAndTheAlbumStaysHidden) {
  Open();
  ScanAndRip();
  WriteFile(Temp() / "jaquette.jpg", "\xff\xd8\xff\xe0jpeg");
  WhenUploadStarts(2, [&] {
    server_->SetFaults(-1, -1, 1);
    // The stop comes once the server holds track 2's upload.
    WhenDuring([&] { return TrackUploadsReceived() == 2; }, [&] { Click("btn_stopper_envoi"); });
  });
  Click("Btn_envoi_piste");  // the question's default: No
  EXPECT_EQ(Catalogue(), "non disponible|1:Le Printemps");
  EXPECT_TRUE(StoredAlbums(*server_).at(0).jaquette.empty());
  EXPECT_EQ(SendColumn(2), QStringLiteral("échec : envoi arrêté"));
  EXPECT_EQ(SendColumn(3), QStringLiteral("en attente"));
  EXPECT_EQ(dialogs_.questions,
            std::vector<std::u16string>{workflow::QuestionDisponibilite({2, 3}, 3)});
  EXPECT_TRUE(Logged(u"Arrêt de l'envoi des pistes."));
  EXPECT_TRUE(Logged(u"Jaquette non envoyée : envoi arrêté."));
  EXPECT_FALSE(Logged(catalogue::kWaitingMessage)) << "the stop is no failure to retry";
  EXPECT_FALSE(window_->State().bool_envoi_en_cours);
  EXPECT_TRUE(Enabled("Btn_envoi_piste"));

  // Yes to the question of the next send's end is not needed: every track then goes,
  // and the cover with them.
  Click("Btn_envoi_piste");
  EXPECT_EQ(Catalogue(), "disponible|1:Le Printemps|2:L'Été|3:L'Automne");
  EXPECT_FALSE(StoredAlbums(*server_).at(0).jaquette.empty());
}

// Not one track stored: nothing to ask, and an empty album is never made available.
TEST_F(SendIntegrityTest, WhenEveryUploadIsRefusedNothingIsAskedAndTheAlbumStaysHidden) {
  Open();
  ScanAndRip();
  auto* grid = Find<QTableWidget>("JvStringGrid2");
  for (int row = 0; row < 3; ++row) grid->item(row, 1)->setText(QString(1001, QLatin1Char('x')));
  Click("Btn_envoi_piste");
  EXPECT_EQ(Catalogue(), "non disponible");
  EXPECT_TRUE(dialogs_.questions.empty());
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(SendColumn(n), QStringLiteral("échec : refusée par le serveur")) << n;
  }
  EXPECT_TRUE(Status().startsWith(Q(workflow::BilanEnvoi({1, 2, 3}, 3) + u" Aucune piste")));
  EXPECT_TRUE(Enabled("Btn_envoi_piste"));
}

// A tag that cannot be written (here the file size limit, as a full disk fails a write)
// keeps its track from the catalogue: no track goes without the tags the send meant.
TEST_F(SendIntegrityTest, ATrackWhoseTagsCannotBeSavedIsNotSentAndCountsAsMissing) {
  Open();
  ScanAndRip();
  const uintmax_t size_before = std::filesystem::file_size(TrackFile(2));
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit unlimited = limit;
  // From track 2's tags to its end, no file may grow past 4 KiB.
  WhenProgress("ProgressBar3", [](int v) { return v >= workflow::SendProgress::Terminee(1); }, [&] {
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  WhenProgress("ProgressBar3", [](int v) { return v >= workflow::SendProgress::Terminee(2); },
                [&] { setrlimit(RLIMIT_FSIZE, &unlimited); });
  Click("Btn_envoi_piste");  // the question's default: No
  setrlimit(RLIMIT_FSIZE, &unlimited);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_TRUE(Logged(u"Error writing file."));  // the second line of the save's entry
  EXPECT_EQ(SendColumn(2), QStringLiteral("échec : étiquettes non écrites (Error writing file.)"));
  EXPECT_EQ(Catalogue(), "non disponible|1:Le Printemps|3:L'Automne");
  EXPECT_EQ(dialogs_.questions, std::vector<std::u16string>{workflow::QuestionDisponibilite({2}, 3)});
  EXPECT_EQ(std::filesystem::file_size(TrackFile(2)), size_before) << "the file is whole";

  Click("Btn_envoi_piste");  // room again: track 2 goes, as track 2
  EXPECT_EQ(Catalogue(), "disponible|1:Le Printemps|2:L'Été|3:L'Automne");
}

TEST_F(SendIntegrityTest, ATrackTheServerRefusesKeepsTheAlbumHiddenUnlessTheOperatorSaysSo) {
  Open();
  ScanAndRip();
  auto* grid = Find<QTableWidget>("JvStringGrid2");
  grid->item(1, 1)->setText(QString(1001, QLatin1Char('x')));  // longer than the server takes
  Click("Btn_envoi_piste");
  EXPECT_EQ(dialogs_.questions, std::vector<std::u16string>{workflow::QuestionDisponibilite({2}, 3)});
  EXPECT_EQ(Catalogue(), "non disponible|1:Le Printemps|3:L'Automne");
  EXPECT_EQ(SendColumn(2), QStringLiteral("échec : refusée par le serveur"));
  EXPECT_TRUE(Status().startsWith(Q(workflow::BilanEnvoi({2}, 3) + u" Album non rendu disponible")));
  EXPECT_TRUE(Logged(window::ToU16(Status())));  // the log's closing line
  EXPECT_FALSE(Logged(u"Envoi de toutes les pistes MP3 terminé."));
  EXPECT_TRUE(Enabled("Btn_envoi_piste"));

  // The operator shortens the title and sends again: track 2 goes, as track 2.
  grid->item(1, 1)->setText(QStringLiteral("L'Été"));
  Click("Btn_envoi_piste");
  EXPECT_EQ(Catalogue(), "disponible|1:Le Printemps|2:L'Été|3:L'Automne");
  EXPECT_EQ(dialogs_.questions.size(), 1u);
}

// The availability is said as the catalogue has it: an album a former send of the rip
// made available is not said to be unavailable when a later send keeps it as it is.
TEST_F(SendIntegrityTest, TheAlbumsAvailabilityIsSaidAsTheCatalogueHasIt) {
  Open();
  ScanAndRip();
  auto* grid = Find<QTableWidget>("JvStringGrid2");
  grid->item(1, 1)->setText(QString(1001, QLatin1Char('x')));  // longer than the server takes
  dialogs_.confirm_answer = true;  // made available without track 2
  Click("Btn_envoi_piste");
  ASSERT_EQ(Catalogue(), "disponible|1:Le Printemps|3:L'Automne");
  dialogs_.confirm_answer = false;  // track 2 refused again; the album kept as it is
  Click("Btn_envoi_piste");
  EXPECT_EQ(Catalogue(), "disponible|1:Le Printemps|3:L'Automne");
  EXPECT_TRUE(Status().startsWith(Q(workflow::BilanEnvoi({2}, 3) + u" Album toujours disponible")))
      << Status().toStdString();
  EXPECT_FALSE(Status().contains(QStringLiteral("non rendu disponible")));
  EXPECT_TRUE(Find<QLabel>("Label_issue_envoi")
                  ->text()
                  .contains(QStringLiteral("L'album reste disponible dans Quavermill")));
}

TEST_F(SendIntegrityTest, AScanAsksBeforeEmptyingAnUnsentRipAndThenNothingOfItCanBeSent) {
  Open();
  ScanAndRip();
  const size_t log_lines = LogLines().size();
  Click("btn_scanner_cd");  // the default answer: No
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(dialogs_.questions[0], workflow::QuestionRipNonEnvoye(window_->State().envoi));
  EXPECT_EQ(LogLines().size(), log_lines);
  EXPECT_EQ(Status(), Q(workflow::kScanRenonce));  // what No left undone
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(std::filesystem::exists(TrackFile(n))) << n;
  EXPECT_EQ(window_->GridRowCount(), 4);
  EXPECT_TRUE(Enabled("Btn_envoi_piste"));

  dialogs_.confirm_answer = true;
  Click("btn_scanner_cd");
  EXPECT_EQ(LogLines().front(), u"*****************************************");
  EXPECT_FALSE(std::filesystem::exists(TrackFile(1)));
  EXPECT_FALSE(Enabled("Btn_envoi_piste"));
  workflow::Btn_envoi_pisteClick(window_->Context());  // even called directly: nothing
  EXPECT_EQ(Catalogue(), "non disponible");
}

TEST_F(SendIntegrityTest, TheSameDiscSentAgainToItsAlbumIsAskedAboutFirst) {
  Open();
  ScanAndRip();
  Click("Btn_envoi_piste");
  ASSERT_EQ(Catalogue(), "disponible|1:Le Printemps|2:L'Été|3:L'Automne");
  // The album's count is read again by a new search; the same disc is ripped again.
  Click("JvSpeedButton1");
  ASSERT_EQ(window_->State().tableau_album.at(0).nb_piste, 3);
  Click("btn_rip_cd");
  Click("Btn_envoi_piste");  // No, the default: this disc is already there
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(dialogs_.questions[0],
            workflow::QuestionAlbumNonVide(window_->State().tableau_album.at(0), 3));
  EXPECT_NE(dialogs_.questions[0].find(u"3 piste(s)"), std::u16string::npos);
  EXPECT_NE(dialogs_.questions[0].find(u"numéros 4 à 6"), std::u16string::npos);
  EXPECT_EQ(Catalogue(), "disponible|1:Le Printemps|2:L'Été|3:L'Automne");
  EXPECT_TRUE(Enabled("Btn_envoi_piste"));
  // No says what was not done, in the status bar and the log.
  const std::u16string not_sent =
      workflow::MessageEnvoiRenonce(window_->State().tableau_album.at(0));
  EXPECT_EQ(Status(), Q(not_sent));
  EXPECT_TRUE(Logged(not_sent));

  dialogs_.confirm_answer = true;  // Yes: the next disc of a set
  Click("Btn_envoi_piste");
  EXPECT_EQ(Catalogue(),
            "disponible|1:Le Printemps|2:L'Été|3:L'Automne|4:Le Printemps|5:L'Été|6:L'Automne");
}

// The count found by the scan's search is stale once tracks went in from elsewhere
// (here another workstation's upload, made with curl): the send asks the catalogue
// again before it numbers the tracks or asks about a non-empty album.
TEST_F(SendIntegrityTest, TheAlbumsTrackCountIsAskedAgainJustBeforeTheSend) {
  Open();
  ScanAndRip();
  ASSERT_EQ(window_->State().tableau_album.at(0).nb_piste, 0);
  const ProcessResult upload = RunProcess(
      {"curl", "-s", "-F", "method=post", "-F", "id_album=QS-1", "-F", "num_piste=1", "-F",
       "filename=Ailleurs", "-F", "file=@" + TrackFile(1).string(),
       server_->BaseUrl() + "/application/ripper/audio_fonction_ripper_upl.php"});
  ASSERT_EQ(upload.out, "1") << upload.err;
  Click("Btn_envoi_piste");  // No, the default
  catalogue::AlbumQM now = window_->State().tableau_album.at(0);
  now.nb_piste = 1;
  EXPECT_EQ(dialogs_.questions, std::vector<std::u16string>{workflow::QuestionAlbumNonVide(now, 3)});
  EXPECT_TRUE(Logged(u"L'album \"Les Quatre Saisons\" contient maintenant 1 piste(s) dans Quavermill."));
  EXPECT_EQ(Catalogue(), "non disponible|1:Ailleurs");

  dialogs_.confirm_answer = true;  // Yes: the tracks go after the one already there
  Click("Btn_envoi_piste");
  EXPECT_EQ(Catalogue(), "disponible|1:Ailleurs|2:Le Printemps|3:L'Été|4:L'Automne");
}

TEST_F(SendIntegrityTest, ADiscPulledDuringTheRipIsNamedAndItsMissingTracksAreNotSentSilently) {
  // One encoder: the reading keeps pace with the progress shown, so the pull lands while
  // track 1 is read (with several, tracks are read ahead while earlier ones encode).
  Open("encodeurs_paralleles=1\r\n");
  Click("btn_scanner_cd");
  // The image goes while track 1 is read: track 1 ends, tracks 2 and 3 cannot be opened.
  WhenProgress("ProgressBar1", [](int v) { return v > 0; }, [&] {
    std::filesystem::remove(images_.path() / "disc.cue");
    std::filesystem::remove(images_.path() / "disc.bin");
  });
  Click("btn_rip_cd");
  EXPECT_EQ(dialogs_.messages, std::vector<std::u16string>{workflow::MessagePistesIllisibles({2, 3}, 3)});
  EXPECT_TRUE(Logged(u"Piste 2 : illisible, aucun fichier n'a été produit"));
  EXPECT_EQ(SendColumn(1), QStringLiteral("en attente"));
  EXPECT_EQ(SendColumn(2), QStringLiteral("illisible"));
  EXPECT_EQ(SendColumn(3), QStringLiteral("illisible"));
  ASSERT_TRUE(Enabled("Btn_envoi_piste"));

  Click("Btn_envoi_piste");  // No, the default
  EXPECT_EQ(dialogs_.questions, std::vector<std::u16string>{workflow::QuestionPistesIllisibles({2, 3})});
  EXPECT_EQ(Catalogue(), "non disponible");

  dialogs_.answers = {true, false};  // send the readable track, keep the album hidden
  Click("Btn_envoi_piste");
  ASSERT_EQ(dialogs_.questions.size(), 3u);
  EXPECT_EQ(dialogs_.questions[2], workflow::QuestionDisponibilite({2, 3}, 3));
  EXPECT_EQ(Catalogue(), "non disponible|1:Le Printemps");
  EXPECT_EQ(dialogs_.messages.size(), 1u) << "no box per missing file";
  EXPECT_EQ(SendColumn(2), QStringLiteral("illisible"));
}

TEST_F(SendIntegrityTest, ASilentCatalogueShowsTheWaitAndASecondScanIsRefused) {
  SilentSocket silent;
  const std::string base = server_->BaseUrl();
  WriteFile(home_.path() / "config.ini",
            "[Param]\r\nadresse_serveur_qm=" + silent.url() + "\r\nserveur_freedb=" + base +
                "\r\nserveur_musicbrainz_ws=" + base + "\r\nserveur_accuraterip=" + base +
                "\r\ndelai_reponse=1\r\n");
  OpenWindow();
  bool seen = false;
  WhenDuring([&] { return window_->Caption() == catalogue::kWaitingMessage; }, [&] {
    seen = true;
    EXPECT_EQ(Status(), Q(workflow::TexteAttente(workflow::Activite::kScan)));
    EXPECT_FALSE(Enabled("btn_scanner_cd"));
    EXPECT_FALSE(Enabled("btn_rip_cd"));
    EXPECT_FALSE(Enabled("Btn_envoi_piste"));
    EXPECT_FALSE(Enabled("ComboBoxDrives"));
    EXPECT_EQ(Find<QWidget>("btn_scanner_cd")->cursor().shape(), Qt::BusyCursor);
    // A second scan, however it is started, does not run inside the first one.
    const std::vector<std::u16string> log = LogLines();
    workflow::btn_scanner_cdClick(window_->Context(), window_.get());
    workflow::JvSpeedButton1Click(window_->Context());
    EXPECT_EQ(LogLines(), log);
    EXPECT_EQ(Status(), Q(workflow::TexteRefus(workflow::Activite::kScan)));
    window_->close();
  });
  Click("btn_scanner_cd");
  ProcessEvents();
  EXPECT_TRUE(seen);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(SendIntegrityTest, AnAccurateRipAnswerForAnEarlierRipIsDropped) {
  SilentSocket silent;  // the database keeps silent, then fails after delai_reponse
  WriteConfig("delai_reponse=1\r\n", silent.url());
  OpenWindow();
  ScanAndRip();
  dialogs_.confirm_answer = true;  // empty the unsent rip
  Click("btn_scanner_cd");
  // The earlier check gives up on the silent database after delai_reponse; its answer
  // then comes back to the window, which drops it.
  ASSERT_TRUE(Until([&] {
    ProcessEvents();
    return silent.AClientHungUp();
  }, std::chrono::seconds(60))) << "the earlier check never gave up";
  for (int i = 0; i < 200; ++i) {  // time for its answer to reach the window
    ProcessEvents();
    usleep(10000);
  }
  EXPECT_FALSE(Status().startsWith(QStringLiteral("AccurateRip")));
  for (const auto& line : LogLines()) EXPECT_NE(line.rfind(u"AccurateRip : ", 0), 0u) << window::ToQString(line).toStdString();
  EXPECT_FALSE(std::filesystem::exists(Temp() / "rapport_rip.txt"));
}

TEST_F(SendIntegrityTest, ClosingDuringARipAsksAndNoLetsItFinish) {
  Open();
  Click("btn_scanner_cd");
  WhenProgress("ProgressBar2", [](int v) { return v > 0; }, [&] { window_->close(); });
  Click("btn_rip_cd");  // the default answer: No
  ProcessEvents();
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_NE(dialogs_.questions[0].find(u"Un rip est en cours"), std::u16string::npos);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(window_->State().bool_stop);
  EXPECT_TRUE(Enabled("Btn_envoi_piste"));
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(std::filesystem::exists(TrackFile(n))) << n;

  // Nothing under way, but the rip is not sent: asked again, and Yes closes.
  dialogs_.confirm_answer = true;
  window_->close();
  ProcessEvents();
  EXPECT_FALSE(window_->isVisible());
  ASSERT_EQ(dialogs_.questions.size(), 2u);
  EXPECT_EQ(dialogs_.questions[1], workflow::QuestionFermetureRipNonEnvoye(window_->State()));
}

}  // namespace
}  // namespace qm::test
