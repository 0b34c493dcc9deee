// The window in a real X session, as the window system sees it: its title, and the cover
// search page opened by the operator's button. Run once as root and once as an ordinary
// user (CTest runs this program twice): Chromium's sandbox cannot run for root, so as
// root the web view is made without it and the log says so; for any other user it stays
// on. The environment carries no setting of the sandbox: the program decides. Like the
// program, this test program does not link Qt WebEngine: the web view comes from the
// module alone, which finds the application made without anything set for it (no shared
// OpenGL context at the start), and is seen here through its properties.
#include <QApplication>
#include <QProcess>
#include <chrono>
#include <unistd.h>

#include "app/tests/support/WindowFixture.h"
#include "app/window/CoverBrowser.h"
#include "app/workflow/FileVersion.h"
#include "tests/support/Until.h"

namespace qm::test {
namespace {

constexpr std::chrono::milliseconds kPageTimeout = std::chrono::seconds(60);

class DesktopSessionTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    InsertDisc("1");
    StartServer("album C\n", pages_.path());
    WriteConfig("url_recherche_image=" + server_->BaseUrl() + "/images?q=\r\n");
    OpenWindow();
  }

  // The title of the window's X window, as a window manager reads it.
  std::string TitleOnTheDisplay() const {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("getwindowname"), QString::number(window_->winId())});
    if (!xdotool.waitForFinished(10000)) return "(xdotool did not answer)";
    return xdotool.readAllStandardOutput().trimmed().toStdString();
  }

  TempDir pages_;
};

TEST_F(DesktopSessionTest, TheTitleNamesTheProductOnce) {
  const std::string version = workflow::lire_version_fichier(BinPath("Qm_ripper"));
  ASSERT_FALSE(version.empty());
  EXPECT_EQ(TitleOnTheDisplay(), "Quavermill Ripper " + version);
}

TEST_F(DesktopSessionTest, TheCoverPageOpensWithTheSandboxOffForRootOnlyAndSaysSo) {
  const bool root = geteuid() == 0;
  Click("btn_rechercher_jaquette");
  auto* view = window_->findChild<QWidget*>(QStringLiteral("WebBrowser1"));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->inherits("QWebEngineView"));
  ASSERT_TRUE(Until(
      [&] {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        return view->property("url").toUrl().path() == QStringLiteral("/images") &&
               !view->property("title").toString().isEmpty();
      },
      kPageTimeout))
      << "the search page did not open; as root: " << root;
  EXPECT_EQ(Logged(window::kSandboxOffLog), root);
  EXPECT_EQ(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), root);
  EXPECT_TRUE(window_->isVisible());
}

}  // namespace
}  // namespace qm::test
