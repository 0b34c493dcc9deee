// Nothing of a rip is lost or stored wrong across a restart or a full disk: through the
// real window against the reference server, the program closed and started again with
// a rip not (or not wholly) sent, a record in the temporary folder that is not one, and
// a temporary folder on a small file system that fills up during the rip. Each case
// checks what the catalogue and the temporary folder hold and what the window says.
#include <QStatusBar>
#include <QTableWidget>

#include "app/tests/support/WindowFixture.h"
#include "app/window/QtText.h"
#include "app/workflow/PendingRip.h"
#include "app/workflow/RipSpace.h"
#include "app/workflow/ScanWorkflow.h"
#include "app/workflow/SendRecordFile.h"
#include "app/workflow/SendWorkflow.h"
#include "tests/support/SmallFileSystem.h"

namespace qm::test {
namespace {

const std::vector<std::string> kTitles = {"Le Printemps", "L'Été", "L'Automne"};

class PendingRipTest : public WindowFixture {
 protected:
  void Prepare(const std::string& seconds) {
    const std::string id = InsertDisc(seconds);
    const std::string disc_id = id.substr(0, id.find(' '));
    PutXmcd("classical", disc_id, XmcdEntry(disc_id, "Vivaldi / Les Quatre Saisons", kTitles));
    StartServer("album Les Quatre Saisons\nid QS-1\n");
  }

  // Closes the window (Yes to any question) and starts the program again on the same
  // folder, with a fresh record of the dialogs.
  void Restart() {
    dialogs_.confirm_answer = true;
    window_->close();
    ProcessEvents();
    ASSERT_FALSE(window_->isVisible());
    window_.reset();
    dialogs_ = ScriptedDialogs();
    OpenWindow();
  }

  std::string Catalogue() const {
    return OneAlbumText(*server_);
  }

  QString Cell(int row, int column) const {
    const QTableWidgetItem* item = Find<QTableWidget>("JvStringGrid2")->item(row - 1, column);
    return item != nullptr ? item->text() : QString();
  }
  QString Status() const { return Find<QStatusBar>("StatusBar1")->currentMessage(); }
  static QString Q(const std::u16string& text) { return window::ToQString(text); }
};

TEST_F(PendingRipTest, AnUnsentRipIsAskedAboutAtCloseAndSentAfterARestart) {
  Prepare("3,2,2.5");
  WriteConfig();
  OpenWindow();
  ScanAndRip();
  window_->close();  // the default answer: No
  ProcessEvents();
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(dialogs_.questions[0], workflow::QuestionFermetureRipNonEnvoye(window_->State()));
  EXPECT_NE(dialogs_.questions[0].find(u"3 piste(s) non envoyée(s) (pistes 1, 2, 3)"),
            std::u16string::npos);
  EXPECT_TRUE(window_->isVisible());

  Restart();
  // The window says what waits, and shows the rip as it was left.
  EXPECT_TRUE(Logged(workflow::AnnonceRipEnAttente(window_->State())));
  EXPECT_EQ(Status(), Q(workflow::AnnonceRipEnAttente(window_->State())));
  EXPECT_NE(workflow::AnnonceRipEnAttente(window_->State()).find(u"\"Les Quatre Saisons\""),
            std::u16string::npos);
  ASSERT_EQ(window_->GridRowCount(), 4);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(Cell(n, 1).toStdString(), kTitles[static_cast<size_t>(n - 1)]);
    EXPECT_EQ(Cell(n, 3), QStringLiteral("en attente"));
  }
  EXPECT_TRUE(Enabled("Btn_envoi_piste"));

  // The first scan asks before emptying the folder, as within one run.
  Click("btn_scanner_cd");  // No
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(dialogs_.questions[0], workflow::QuestionRipNonEnvoye(window_->State().envoi));
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(std::filesystem::exists(TrackFile(n))) << n;

  // The album is searched again, and the send stores every track with its title.
  Click("JvSpeedButton1");
  Click("Btn_envoi_piste");
  EXPECT_EQ(Catalogue(), "disponible|1:Le Printemps|2:L'Été|3:L'Automne");
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(Cell(n, 3), QStringLiteral("envoyée"));

  // All sent: closing asks nothing, and the next start has nothing to take back.
  Restart();
  EXPECT_TRUE(dialogs_.questions.empty());
  EXPECT_FALSE(Enabled("Btn_envoi_piste"));
  EXPECT_EQ(window_->GridRowCount(), 1);
}

TEST_F(PendingRipTest, APartlySentRipGoesOnToTheSameAlbumUnderItsNumbersAfterARestart) {
  Prepare("3,2,2.5");
  WriteConfig();
  OpenWindow();
  ScanAndRip();
  auto* grid = Find<QTableWidget>("JvStringGrid2");
  grid->item(1, 1)->setText(QString(1001, QLatin1Char('x')));  // longer than the server takes
  Click("Btn_envoi_piste");  // the album stays hidden: No, the default
  ASSERT_EQ(Catalogue(), "non disponible|1:Le Printemps|3:L'Automne");

  Restart();
  EXPECT_NE(
      workflow::AnnonceRipEnAttente(window_->State()).find(u"1 piste(s) non envoyée(s) (pistes 2)"),
      std::u16string::npos);
  EXPECT_EQ(Cell(1, 3), QStringLiteral("envoyée"));
  EXPECT_EQ(Cell(2, 3), QStringLiteral("échec : refusée par le serveur"));
  EXPECT_EQ(Cell(3, 3), QStringLiteral("envoyée"));
  // No album is searched for: the send keeps to the album of its first part.
  EXPECT_EQ(Find<QComboBox>("ComboBoxEx_liste_album")->count(), 0);
  Find<QTableWidget>("JvStringGrid2")->item(1, 1)->setText(QStringLiteral("L'Été"));
  Click("Btn_envoi_piste");
  EXPECT_EQ(Catalogue(), "disponible|1:Le Printemps|2:L'Été|3:L'Automne");
  EXPECT_TRUE(dialogs_.questions.empty());
}

TEST_F(PendingRipTest, ARecordThatIsNotOneIsLoggedAndLeftOut) {
  Prepare("3,2,2.5");
  WriteConfig();
  std::filesystem::create_directories(Temp());
  WriteFile(Temp() / "Track1.mp3", "not sent");
  WriteFile(
      Temp() / workflow::kSendRecordFileName,
      "Quavermill Ripper - envoi du rip - version 1\npiste\t1\ten_attente\t/etc/passwd\tx\t\n");
  OpenWindow();
  EXPECT_TRUE(Logged(u"Suivi d'envoi du dossier temporaire ignoré (nom de fichier inattendu)"));
  EXPECT_FALSE(Enabled("Btn_envoi_piste"));
  EXPECT_EQ(window_->State().envoi.Pistes(), 0u);
  window_->close();
  ProcessEvents();
  EXPECT_TRUE(dialogs_.questions.empty());
}

TEST_F(PendingRipTest, ATemporaryFolderThatFillsUpEndsTheRipAndNothingOfItIsSent) {
  // Three tracks of 20 s (at most 800 kB each at 320 kbit/s; the encoder's average
  // bit rate makes some 370 kB of these tones) over a file system of 600 kB: track 1
  // fits, track 2 is cut short, track 3 is never ripped.
  Prepare("20,20,20");
  WriteConfig("encodeurs_paralleles=1\r\n");
  const SmallFileSystem small(Temp(), 600 * 1024);
  if (!small.Monte()) GTEST_SKIP() << "mounting a tmpfs needs root or CAP_SYS_ADMIN";
  OpenWindow();
  Click("btn_scanner_cd");
  const uint64_t libre = *workflow::PlaceLibre(Temp());

  // Before the rip: how much is needed and free, and the default is not to rip.
  Click("btn_rip_cd");
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(dialogs_.questions[0], workflow::QuestionPlaceInsuffisante(
                                       Temp(), workflow::PlaceNecessaire(60, 3, 0), libre));
  EXPECT_FALSE(std::filesystem::exists(TrackFile(1)));
  EXPECT_TRUE(Enabled("btn_rip_cd"));

  dialogs_.confirm_answer = true;
  Click("btn_rip_cd");
  EXPECT_EQ(dialogs_.messages,
            std::vector<std::u16string>{workflow::MessagePlusDePlace(Temp(), {2}, {3})});
  EXPECT_TRUE(Logged(u"Piste 2 : incomplète, coupée faute de place dans le dossier temporaire"));
  EXPECT_EQ(Cell(1, 2), QStringLiteral("ripée"));
  EXPECT_EQ(Cell(2, 2), QStringLiteral("incomplète"));
  EXPECT_EQ(Cell(3, 2), QStringLiteral("à ripper"));
  EXPECT_FALSE(Enabled("Btn_envoi_piste"));
  EXPECT_TRUE(Enabled("btn_rip_cd"));
  workflow::Btn_envoi_pisteClick(window_->Context());  // even called directly: nothing
  EXPECT_EQ(Catalogue(), "non disponible");
  // Nothing is offered after a restart either, and closing asks nothing.
  EXPECT_FALSE(std::filesystem::exists(Temp() / workflow::kSendRecordFileName));
  Restart();
  EXPECT_TRUE(dialogs_.questions.empty());
  EXPECT_FALSE(Enabled("Btn_envoi_piste"));
}

}  // namespace
}  // namespace qm::test
