// What the window tells the operator during and after a send, through the real window
// against the reference server: the send bar moving with the bytes of an upload that
// the server reads slowly, the outcome of the send in words, and the banner of a
// request waiting for its server (why, the countdown, the stop button where it
// applies), gone once the server answers.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "app/tests/support/WindowFixture.h"
#include "app/workflow/SendProgress.h"

namespace qm::test {
namespace {

const std::vector<std::string> kTitles = {"Le Printemps", "L'Été", "L'Automne"};

class SendNoticesTest : public WindowFixture {
 protected:
  // A disc of tracks of these lengths, known to the freedb side, the catalogue's album
  // for it on a server started with `server_args`, and the window open.
  void Prepare(const std::string& seconds, const std::vector<std::string>& server_args = {}) {
    const std::string id = InsertDisc(seconds);
    const std::string disc_id = id.substr(0, id.find(' '));
    PutXmcd("classical", disc_id, XmcdEntry(disc_id, "Vivaldi / Les Quatre Saisons", kTitles));
    server_ = std::make_unique<RefServer>(RefServerOptions{
        .xmcd_dir = xmcd_.path(), .seed = "album Les Quatre Saisons\nid QS-1\n",
        .extra_args = server_args});
    WriteConfig();
    OpenWindow();
  }

  // Starts the stopped server again on its port, with its data.
  void RestartServer() {
    const int port = server_->port();
    const std::filesystem::path data = server_->DataDir();
    stopped_.push_back(std::move(server_));
    server_ = std::make_unique<RefServer>(RefServerOptions{
        .data_dir = data, .xmcd_dir = xmcd_.path(), .extra_args = {"--port", std::to_string(port)}});
  }

  // Calls `sample` at every turn of the event loop (the waits pump it) while the timer
  // given back lives: it must go before what `sample` refers to.
  static std::unique_ptr<QTimer> SampleDuring(std::function<void()> sample) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(0);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(sample));
    timer->start();
    return timer;
  }

  // Saves a picture of the window when QM_TEST_SCREENSHOTS names a folder.
  void Screenshot(const char* name) const {
    if (const char* folder = std::getenv("QM_TEST_SCREENSHOTS")) {
      window_->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') +
                           QString::fromLatin1(name));
    }
  }

  QString Banner() const { return Find<QLabel>("Label_attente")->text(); }
  QString Outcome() const { return Find<QLabel>("Label_issue_envoi")->text(); }

  std::vector<std::unique_ptr<RefServer>> stopped_;
};

TEST_F(SendNoticesTest, TheSendBarMovesWithTheBytesOfAnUploadTheServerReadsSlowly) {
  // About 470 KiB of MP3, read at 96 KiB a second through a small receive buffer.
  Prepare("30", {"--max-body-rate", "98304"});
  ScanAndRip();
  auto* bar = Find<QProgressBar>("ProgressBar3");
  std::vector<int> within_upload;
  QString label_during_upload;
  const QObject watcher;  // ends the connection before the values it fills go
  QObject::connect(bar, &QProgressBar::valueChanged, &watcher, [&](int value) {
    if (value <= workflow::SendProgress::Etiquetee(1) ||
        value >= workflow::SendProgress::Terminee(1) - 1) {
      return;
    }
    within_upload.push_back(value);
    label_during_upload = bar->text();
  });
  Click("Btn_envoi_piste");
  // Seen between the upload's start and its end, rising.
  ASSERT_GE(within_upload.size(), 3u);
  EXPECT_TRUE(std::is_sorted(within_upload.begin(), within_upload.end()));
  EXPECT_TRUE(label_during_upload.startsWith(QStringLiteral("Piste 1/1 : ")))
      << label_during_upload.toStdString();
  EXPECT_TRUE(label_during_upload.contains(QStringLiteral(" Ko sur ")))
      << label_during_upload.toStdString();
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(SendNoticesTest, TheEndOfASendSaysWhatWasStoredThatTheAlbumIsAvailableAndWhatComesNext) {
  Prepare("3,2,2.5");
  ScanAndRip();
  Click("Btn_envoi_piste");
  EXPECT_TRUE(Shown("Panel_issue_envoi"));
  EXPECT_EQ(Outcome(),
            QStringLiteral("Les 3 piste(s) du disque sont enregistrées dans Quavermill, album « "
                           "Les Quatre Saisons ».\nL'album est maintenant disponible dans "
                           "Quavermill.\nEnsuite : insérez le disque suivant, puis cliquez sur "
                           "\"1> Scanner le CD\"."));
  // The status bar keeps the closing line, never the size of the server's reply.
  EXPECT_TRUE(Find<QStatusBar>("StatusBar1")->currentMessage().startsWith(
      QStringLiteral("Envoi terminé : les 3 piste(s)")));
  Screenshot("send.png");
  // The outcome belongs to that send: the next scan takes it away.
  Click("btn_scanner_cd");
  EXPECT_FALSE(Shown("Panel_issue_envoi"));
}

TEST_F(SendNoticesTest, AMissingTrackIsNamedWithWhyAndTheNextStepIsToSendItAgain) {
  Prepare("3,2,2.5");
  ScanAndRip();
  const QString long_title(1001, QLatin1Char('x'));  // longer than the server takes
  Find<QTableWidget>("JvStringGrid2")->item(1, 1)->setText(long_title);
  dialogs_.confirm_answer = false;  // not made available without it
  Click("Btn_envoi_piste");
  EXPECT_EQ(Outcome(),
            QStringLiteral("2 piste(s) sur 3 enregistrée(s) dans Quavermill, album « Les Quatre "
                           "Saisons ». Manquent : piste 2 « ") +
                long_title +
                QStringLiteral(" » (échec : refusée par le serveur).\nL'album n'est pas rendu "
                               "disponible dans Quavermill : des pistes y manquent.\nEnsuite : "
                               "cliquez à nouveau sur \"3> Envoi le CD\" pour envoyer les pistes "
                               "manquantes ; ou insérez le disque suivant, puis cliquez sur \"1> "
                               "Scanner le CD\"."));
}

TEST_F(SendNoticesTest, AWaitingUploadShowsWhyItsCountdownAndTheStopAndGoesWhenTheServerIsBack) {
  environment_.Set("QM_RETRY_PAUSE_MS", "3000");
  Prepare("3,2,2.5");
  ScanAndRip();
  const std::string port = std::to_string(server_->port());
  WhenUploadStarts(2, [&] { server_->Stop(); });
  std::vector<QString> banners;
  bool stop_offered = false;
  bool restarted = false;
  const std::unique_ptr<QTimer> sampler = SampleDuring([&] {
    if (!Shown("Panel_attente")) return;
    if (banners.empty() || banners.back() != Banner()) banners.push_back(Banner());
    stop_offered = Shown("btn_stopper_attente");
    if (!restarted && Banner().endsWith(QStringLiteral("Nouvel essai dans 2 s."))) {
      restarted = true;
      Screenshot("retry.png");
      RestartServer();
    }
  });
  Click("Btn_envoi_piste");
  const QString reason = QStringLiteral(
      "Impossible de dialoguer avec le serveur : connexion refusée par 127.0.0.1:%1 : le serveur "
      "n'y est pas démarré, ou l'adresse est fausse (config.ini). ").arg(QString::fromStdString(port));
  ASSERT_GE(banners.size(), 2u);
  EXPECT_EQ(banners[0], reason + QStringLiteral("Nouvel essai dans 3 s."));
  EXPECT_EQ(banners[1], reason + QStringLiteral("Nouvel essai dans 2 s."));
  EXPECT_TRUE(stop_offered) << "an upload's wait can be stopped";
  // The title says it too while it waits; both go once the server answers.
  EXPECT_TRUE(Logged(catalogue::kWaitingMessage));
  EXPECT_FALSE(Shown("Panel_attente"));
  EXPECT_NE(window_->Caption(), catalogue::kWaitingMessage);
  EXPECT_EQ(StoredAlbums(*server_).at(0).pistes.size(), 3u);
}

TEST_F(SendNoticesTest, AWrongCatalogueAddressIsShownInWordsAndTheWaitOfASearchHasTheStop) {
  environment_.Set("QM_RETRY_PAUSE_MS", "60000");
  Prepare("3,2,2.5");
  // An address where a web server answers, but not the catalogue.
  window_->State().var_url_serveur = server_->BaseUrl() + "/ailleurs";
  QString banner;
  bool stop_offered = false;
  WhenDuring([&] { return Shown("Panel_attente"); }, [&] {
    banner = Banner();
    stop_offered = Shown("btn_stopper_attente");
    window_->close();  // closing ends the wait
  });
  Find<QLineEdit>("Edit_nom_album_recherche")->setText(QStringLiteral("Saisons"));
  Click("JvSpeedButton1");
  EXPECT_TRUE(banner.contains(QStringLiteral("répond « HTTP 404 » : ce n'est pas la réponse "
                                             "attendue, l'adresse du serveur est peut-être fausse")))
      << banner.toStdString();
  EXPECT_TRUE(stop_offered) << "the stop ends a search's wait";
}

}  // namespace
}  // namespace qm::test
