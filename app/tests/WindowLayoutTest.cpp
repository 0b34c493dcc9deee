// The window at common screen sizes: on a 1024×768 screen every control is whole and
// inside the window, long texts wrap (or are cut at the strip's edge) instead of widening
// it, and on a wide screen the title column takes the spare width. With
// QM_TEST_SCREENSHOTS naming a folder, a picture of each size is saved there.
#include <QStatusBar>
#include <QTableWidget>

#include "app/tests/support/WindowFixture.h"
#include "app/window/QtText.h"

namespace qm::test {
namespace {

const std::string kLongTitle =
    "Concerto pour violon en mi majeur, RV 269, dit « Le Printemps », premier mouvement : "
    "Allegro, dans l'enregistrement de 1989 par l'ensemble au complet, avec la basse continue "
    "et le clavecin, pris en public au festival d'été";

class WindowLayoutTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    const std::string id = InsertDisc("3,2,2.5");
    const std::string disc_id = id.substr(0, id.find(' '));
    PutXmcd("classical", disc_id,
            XmcdEntry(disc_id, "Vivaldi / Les Quatre Saisons",
                      {"Le Printemps", kLongTitle, "L'Automne"}));
    StartServer("album Les Quatre Saisons\n");
    WriteConfig();
    OpenWindow();
  }

  void Screenshot(const char* name) const {
    if (const char* folder = std::getenv("QM_TEST_SCREENSHOTS")) {
      window_->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') +
                           QString::fromLatin1(name));
    }
  }

  void ResizeTo(int width, int height) {
    window_->resize(width, height);
    ProcessEvents();
  }

  // The control lies whole inside the window, at least as wide as it asks to be.
  void ExpectWhole(const char* name) const {
    const QWidget* widget = Find<QWidget>(name);
    const QRect place(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size());
    EXPECT_TRUE(window_->rect().contains(place)) << name;
    const int least = widget->minimumWidth() > 0 ? widget->minimumWidth()
                                                  : widget->minimumSizeHint().width();
    EXPECT_GE(widget->width(), least) << name;
  }
};

TEST_F(WindowLayoutTest, FitsA1024By768ScreenWithEveryControlWholeAndLongTextsDoNotWidenIt) {
  EXPECT_LE(window_->minimumSizeHint().width(), 1000);
  RecordProperty("minimum_width", window_->minimumSizeHint().width());
  RecordProperty("minimum_height", window_->minimumSizeHint().height());
  ResizeTo(1024, 740);  // 768 less a title bar
  ScanAndRip();
  Click("Btn_envoi_piste");
  ASSERT_EQ(window_->width(), 1024);
  for (const char* name :
       {"ComboBoxDrives", "btn_scanner_cd", "btn_rip_cd", "Btn_envoi_piste", "Button4",
        "CheckBox_open_cd", "JvSpeedButton1", "Btn_creer_nouvel_album", "btn_rechercher_jaquette",
        "Button1", "Button3", "btn_vider_piste", "btn_rapport_rip", "Label_issue_envoi",
        "StatusBar1"}) {
    ExpectWhole(name);
  }
  Screenshot("fenetre_1024x768.png");

  // A title of 1001 letters without a space in the outcome strip and the status bar.
  const std::u16string word(1001, u'x');
  window_->MontrerIssueEnvoi(
      u"Manquent : piste 2 « " + word + u" » (échec : refusée par le serveur).", false);
  window_->SetStatusText(word);
  ProcessEvents();
  EXPECT_EQ(window_->width(), 1024);
  EXPECT_LE(window_->minimumSizeHint().width(), 1000);
  ExpectWhole("Label_issue_envoi");

  // The log panel opened wide never widens the window either.
  window_->SetLogPanelWidth(800);
  ProcessEvents();
  EXPECT_EQ(window_->width(), 1024);
}

TEST_F(WindowLayoutTest, OnAWideScreenTheTitleColumnTakesTheSpareWidth) {
  ResizeTo(1920, 1050);
  ScanAndRip();
  Click("Btn_envoi_piste");
  const auto* grid = Find<QTableWidget>("JvStringGrid2");
  EXPECT_EQ(grid->columnWidth(3), 180);  // "Envoi" keeps its width
  EXPECT_EQ(grid->columnWidth(2), 180);
  EXPECT_GT(grid->columnWidth(1), 1000);
  EXPECT_GT(Find<QWidget>("ComboBoxDrives")->width(), 400);  // room for the disc's title
  Screenshot("fenetre_1920x1080.png");
}

}  // namespace
}  // namespace qm::test
