// qm_demo_driver --screenshots DIR: runs the program and goes through its three steps
// as an operator would, clicking the real buttons of the real window: scan, rip,
// send, then the cover search on the "Jaquette" page; then, when a second drive is
// listed, it scans that drive's disc too. After each step (and once in the middle of the
// rip) it saves a picture of the window into DIR, then closes the window. Any dialog that
// opens is pictured and answered with its default button, so the demo never waits on a
// person.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/window/Application.h"

namespace {

using qm::window::TForm1;

constexpr int kPageWaitMs = 15000;
constexpr int kPaintWaitMs = 1000;

class Driver {
 public:
  Driver(TForm1& window, std::string folder) : window_(window), folder_(std::move(folder)) {}

  void Start() {
    WatchDialogs();
    QTimer::singleShot(500, &window_, [this] { Run(); });
  }

 private:
  void Shot(const char* name) {
    QApplication::processEvents();
    const std::string path = folder_ + "/" + name;
    window_.grab().save(QString::fromStdString(path));
    std::printf("demo: %s\n", path.c_str());
    std::fflush(stdout);
  }

  void Click(const char* name) {
    std::printf("demo: %s\n", name);
    std::fflush(stdout);
    window_.findChild<QPushButton*>(QString::fromLatin1(name))->click();
  }

  // A picture of the rip half-way, taken from inside the rip's own event pumping.
  void ShotDuringRip() {
    auto* timer = new QTimer(&window_);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
      auto* disc = window_.findChild<QProgressBar*>(QStringLiteral("ProgressBar2"));
      if (disc->value() < 40) return;
      timer->stop();
      timer->deleteLater();
      Shot("2-rip-en-cours.png");
    });
    timer->start();
  }

  // Waits until the search page has loaded (at most a few seconds) and painted.
  void WaitForCoverPage() {
    // The web view lives in a module the program loads: its signal is named, not linked.
    auto* view = window_.findChild<QWidget*>(QStringLiteral("WebBrowser1"));
    if (view == nullptr) return;
    QEventLoop loop;
    QObject::connect(view, SIGNAL(loadFinished(bool)), &loop, SLOT(quit()));
    QTimer::singleShot(kPageWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    QTimer::singleShot(kPaintWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
  }

  void WatchDialogs() {
    auto* timer = new QTimer(&window_);
    timer->setInterval(300);
    QObject::connect(timer, &QTimer::timeout, timer, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      const std::string name = "dialogue-" + std::to_string(++dialogs_) + ".png";
      dialog->grab().save(QString::fromStdString(folder_ + "/" + name));
      std::printf("demo: a dialog opened, pictured in %s/%s\n", folder_.c_str(), name.c_str());
      if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        std::printf("demo: %s\n", box->text().toStdString().c_str());
      }
      dialog->accept();
    });
    timer->start();
  }

  void Run() {
    Shot("0-demarrage.png");
    Click("btn_scanner_cd");
    Shot("1-scan.png");
    ShotDuringRip();
    Click("btn_rip_cd");
    Shot("2-rip.png");
    Click("Btn_envoi_piste");
    Shot("3-envoi.png");
    Click("btn_rechercher_jaquette");
    WaitForCoverPage();
    Shot("4-jaquette.png");
    auto* drives = window_.findChild<QComboBox*>(QStringLiteral("ComboBoxDrives"));
    if (drives->count() > 1) {
      drives->setCurrentIndex(1);
      Click("btn_scanner_cd");
      Shot("5-scan-second-disque.png");
    }
    window_.close();
  }

  TForm1& window_;
  std::string folder_;
  int dialogs_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  std::string folder = ".";
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshots") == 0 && i + 1 < argc) {
      folder = argv[++i];
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  std::unique_ptr<Driver> driver;
  return qm::window::RunProgram(count, args.data(), [&](TForm1& window) {
    driver = std::make_unique<Driver>(window, folder);
    driver->Start();
  });
}
