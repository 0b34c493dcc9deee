// The "Jaquette" page with the real web view, under a display: the searches as the
// reference server receives them, the way back, pages that can open no dialog, and a
// picture dragged with the mouse (real X input through xdotool) out of a loaded page
// onto the left column.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QProcess>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QWebEngineView>
#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "app/tests/support/WindowFixture.h"
#include "tests/support/Until.h"

namespace qm::test {
namespace {

constexpr auto kPageTimeout = std::chrono::seconds(30);

class CoverPageTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    InsertDisc("1");
    StartServer("album C\n", updates_.path());
    WriteConfig("url_recherche_image=" + server_->BaseUrl() + "/images?q=\r\n");
    OpenWindow();
  }

  // Pumps the window's events until `done` holds; a failure after the time-out.
  static testing::AssertionResult Pumped(const std::function<bool()>& done) {
    return Until(
        [&] {
          QApplication::processEvents(QEventLoop::AllEvents, 50);
          return done();
        },
        kPageTimeout);
  }

  // The image searches the server received, in order.
  std::vector<std::string> Searches() const {
    std::vector<std::string> searches;
    for (const auto& request : server_->Requests()) {
      if (request.target.rfind("/images?", 0) == 0) searches.push_back(request.target);
    }
    return searches;
  }

  QWebEngineView* View() const { return window_->findChild<QWebEngineView*>("WebBrowser1"); }

  // Waits for the page of the `count`-th search to be loaded in the view.
  void LoadedSearch(size_t count) {
    ASSERT_TRUE(Pumped([&] { return Searches().size() >= count; })) << count;
    const std::string target = Searches()[count - 1];
    ASSERT_TRUE(Pumped([&] {
      return View()->url().toString(QUrl::FullyEncoded).endsWith(QString::fromStdString(target)) &&
             !View()->title().isEmpty();
    })) << target;
  }

  void PressEnterIn(const char* name) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Find<QLineEdit>(name), &press);
  }

  TempDir updates_;
};

TEST_F(CoverPageTest, SearchesReachTheServerAsTypedAndBackReturnsToTheFormerPage) {
  // Nothing of the web view exists until the page is needed.
  EXPECT_EQ(View(), nullptr);
  auto& album = window_->State().album_en_cours;
  album.artiste = u"A & B";
  album.nom_album = u"C";
  Click("btn_rechercher_jaquette");
  EXPECT_EQ(Find<QTabWidget>("JvPageControl1")->currentIndex(), 1);
  ASSERT_NE(View(), nullptr);
  LoadedSearch(1);
  EXPECT_EQ(Searches(), std::vector<std::string>{"/images?q=A%20%20B%20-%20C"});
  const QUrl first = View()->url();

  // Enter in Edit1 sends the text as it stands: its "&" splits the query.
  Find<QLineEdit>("Edit1")->setText(QStringLiteral("A & B"));
  PressEnterIn("Edit1");
  LoadedSearch(2);
  EXPECT_EQ(Searches().back(), "/images?q=A%20&%20B");

  Click("BitBtn1");
  ASSERT_TRUE(Pumped([&] { return View()->url() == first; }));
}

TEST_F(CoverPageTest, OpeningThePageBeforeAnyScanSearchesOnTheEmptyAlbum) {
  auto* pages = Find<QTabWidget>("JvPageControl1");
  pages->setCurrentIndex(1);
  LoadedSearch(1);
  EXPECT_EQ(Searches(), std::vector<std::string>{"/images?q=%20-%20"});
  pages->setCurrentIndex(0);  // back to "Pistes": no search
  pages->setCurrentIndex(1);
  LoadedSearch(2);
  EXPECT_EQ(Searches().size(), 2u);
}

// A search page that cannot be reached (nothing listens on the port) shows the program's
// own French page, naming the cause, and never the web engine's English one; a search
// that can be reached afterwards shows its page again.
// A loopback port where nothing listens (one the system just gave and took back; the web
// engine refuses the well-known low ports by itself).
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

TEST_F(CoverPageTest, AnUnreachableSearchShowsAFrenchPageOfItsOwn) {
  const std::string search = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/images?q=";
  WriteConfig("url_recherche_image=" + search + "\r\n");
  Click("btn_rechercher_jaquette");
  ASSERT_NE(View(), nullptr);
  ASSERT_TRUE(Pumped([&] {
    return View()->title() == QStringLiteral("Recherche de jaquette impossible");
  })) << View()->title().toStdString();
  QString text;
  ASSERT_TRUE(Pumped([&] {
    View()->page()->toPlainText([&](const QString& shown) { text = shown; });
    return !text.isEmpty();
  }));
  EXPECT_TRUE(
      text.contains(QStringLiteral("n'a pas pu être chargée : le serveur refuse la connexion")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromStdString(search))) << text.toStdString();

  WriteConfig("url_recherche_image=" + server_->BaseUrl() + "/images?q=\r\n");
  Click("btn_rechercher_jaquette");
  LoadedSearch(1);
}

// The names in Qt's folder of helper programs, where the web engine's helper lies.
std::set<std::string> HelperFolderEntries() {
  std::set<std::string> names;
  const std::filesystem::path folder =
      QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath).toStdString();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Taken as the test program starts, before any web engine process has run.
const std::set<std::string> kHelperFolderAtStart = HelperFolderEntries();

// The web engine finds its locale files where Qt's translations lie and its helper
// runs from the user's cache folder: pages loaded as the operator (root here) make no
// "locales" folder, nor anything else, beside the helper in the system's folders.
TEST_F(CoverPageTest, PagesLoadedMakeNothingInTheSystemsFolders) {
  ASSERT_FALSE(kHelperFolderAtStart.empty());
  Click("btn_rechercher_jaquette");
  LoadedSearch(1);
  EXPECT_EQ(HelperFolderEntries(), kHelperFolderAtStart);
}

TEST_F(CoverPageTest, AfterAnAlbumSearchPagesOpenNoDialog) {
  WriteFile(updates_.path() / "alert.html",
            "<html><head><title>alerte</title><script>alert('x'); confirm('y'); prompt('z');"
            "document.title = 'fini';</script></head><body></body></html>");
  Click("btn_rechercher_jaquette");
  LoadedSearch(1);
  // A dialog that opened anyway is noted and closed, so that the test cannot hang.
  bool dialog_opened = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      dialog_opened = true;
      dialog->close();
    }
  });
  watcher.start(100);
  View()->load(QUrl(QString::fromStdString(server_->BaseUrl() + "/up_qm/ripper/alert.html")));
  ASSERT_TRUE(Pumped([&] { return View()->title() == QStringLiteral("fini"); }));
  EXPECT_FALSE(dialog_opened);
}

TEST_F(CoverPageTest, APictureDraggedOutOfTheLoadedPageBecomesTheCoverAsTheServerHasIt) {
  QImage picture(300, 300, QImage::Format_RGB32);
  picture.fill(Qt::darkRed);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "JPG"));
  WriteFile(updates_.path() / "cover.jpg", jpeg.toStdString());
  WriteFile(updates_.path() / "results.html",
            "<html><head><title>résultats</title></head><body style='margin:20px'>"
            "<img id='c' src='cover.jpg' style='width:150px;height:150px'></body></html>");
  Click("btn_rechercher_jaquette");
  LoadedSearch(1);
  View()->load(QUrl(QString::fromStdString(server_->BaseUrl() + "/up_qm/ripper/results.html")));
  ASSERT_TRUE(Pumped([&] { return View()->title() == QStringLiteral("résultats"); }));

  // Where the picture lies on the page, once it is drawn.
  QRect on_page;
  ASSERT_TRUE(Pumped([&] {
    View()->page()->runJavaScript(
        "(function(){var i=document.getElementById('c');if(!i.complete)return [];"
        "var r=i.getBoundingClientRect();return [r.left,r.top,r.width,r.height];})()",
        [&](const QVariant& value) {
          const QVariantList box = value.toList();
          if (box.size() == 4) {
            on_page = QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt());
          }
        });
    return on_page.width() > 0;
  }));
  const QPoint from = View()->mapToGlobal(on_page.center());
  auto* cover = Find<QLabel>("imgCover");
  const QPoint to = cover->mapToGlobal(cover->rect().center());

  QStringList gesture = {"mousemove", QString::number(from.x()), QString::number(from.y()),
                         "mousedown", "1", "sleep", "0.3"};
  constexpr int kSteps = 20;
  for (int i = 1; i <= kSteps; ++i) {
    const QPoint at = from + (to - from) * i / kSteps;
    gesture << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "sleep"
            << "0.05";
  }
  gesture << "sleep" << "0.3" << "mouseup" << "1";
  QProcess mouse;
  mouse.start(QStringLiteral("xdotool"), gesture);
  ASSERT_TRUE(Pumped([&] { return mouse.state() == QProcess::NotRunning; }));
  ASSERT_EQ(mouse.exitCode(), 0) << mouse.readAllStandardError().toStdString();
  ASSERT_TRUE(Pumped([&] { return std::filesystem::exists(Temp() / "jaquette.jpg"); }));

  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(ReadFile(Temp() / "jaquette.jpg"), jpeg.toStdString());
  EXPECT_EQ(cover->pixmap().size(), QSize(300, 300));
}

}  // namespace
}  // namespace qm::test
