// What the window costs: a whole-disc rip through the real window (clicking "2> Ripper
// le CD") against the same rip through the engine alone; a 40-minute disc of 10 tracks
// through the window with one encoder and with one per core (encodeurs_paralleles);
// and the longest pause of the
// window's event loop during a rip and during a send (a 1 ms timer records the largest
// gap between its ticks). Run in a release build:
//   build-release/bin/window_benchmark
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "app/DiscGrabDefs.h"
#include "app/tests/support/ScriptedDialogs.h"
#include "app/window/MainWindow.h"
#include "app/workflow/RipWorkflow.h"
#include "platform/audio.h"
#include "tests/support/ImageDrive.h"
#include "tests/support/RefServer.h"
#include "tests/support/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kDisc[] = "60,60,60,60,60";  // five minutes of audio

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The largest gap between two ticks of a 1 ms timer while the object lives.
class PauseMeter {
 public:
  PauseMeter() {
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      longest_ = std::max(longest_, clock_.restart());
    });
    clock_.start();
    timer_.start();
  }
  double LongestMs() const { return static_cast<double>(longest_); }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 longest_ = 0;
};

struct Bench {
  qm::test::TempDir home;
  qm::test::TempDir images;
  std::filesystem::path cue;
  std::optional<qm::test::ScopedCdImages> drives;
  qm::test::ScriptedDialogs dialogs;
  explicit Bench(const char* disc = kDisc, const std::string& settings = "")
      : cue(qm::test::MakeDiscImage(images.path(), "disc", {"--seconds", disc})) {
    drives.emplace(std::vector<std::filesystem::path>{cue});
    setenv("QM_RIPPER_HOME", home.path().c_str(), 1);
    // The update check at the first activation and the AccurateRip check after each
    // rip go to a closed local port, never outside.
    qm::test::WriteFile(home.path() / "config.ini",
                        "[Param]\r\nadresse_serveur_qm=http://127.0.0.1:9\r\n"
                        "serveur_accuraterip=http://127.0.0.1:9\r\n" + settings);
  }
};

// The window lists its drives once it has painted: shown, and given the time to.
void ShowAndList(qm::window::TForm1& window) {
  window.show();
  auto* drives = window.findChild<QComboBox*>(QStringLiteral("ComboBoxDrives"));
  for (int i = 0; i < 1000 && drives->count() == 0; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

void BM_RipThroughWindow(benchmark::State& state) {
  Bench bench;
  qm::window::TForm1 window(bench.dialogs, bench.home.path(), qm::test::BinPath("Qm_ripper"));
  ShowAndList(window);
  auto* rip = window.findChild<QPushButton*>(QStringLiteral("btn_rip_cd"));
  double longest = 0;
  for (auto _ : state) {
    rip->setEnabled(true);
    PauseMeter meter;
    const auto start = Clock::now();
    rip->click();
    state.SetIterationTime(Since(start));
    longest = std::max(longest, meter.LongestMs());
  }
  state.counters["longest_pause_ms"] = longest;
}
BENCHMARK(BM_RipThroughWindow)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

// Ten tracks of four minutes, with encodeurs_paralleles = the argument (0: one per core).
void BM_WholeDiscThroughWindow(benchmark::State& state) {
  Bench bench("240,240,240,240,240,240,240,240,240,240",
              "encodeurs_paralleles=" + std::to_string(state.range(0)) + "\r\n");
  qm::window::TForm1 window(bench.dialogs, bench.home.path(), qm::test::BinPath("Qm_ripper"));
  ShowAndList(window);
  auto* rip = window.findChild<QPushButton*>(QStringLiteral("btn_rip_cd"));
  for (auto _ : state) {
    rip->setEnabled(true);
    const auto start = Clock::now();
    rip->click();
    state.SetIterationTime(Since(start));
  }
}
BENCHMARK(BM_WholeDiscThroughWindow)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kSecond)
    ->Iterations(2);

void BM_RipEngineAlone(benchmark::State& state) {
  Bench bench;
  const DWORD drive = qm::test::FirstImageDrive();
  const int32_t tracks = BASS_CD_GetTracks(drive);
  for (auto _ : state) {
    const auto start = Clock::now();
    BASS_Init(-1, 44100, 0, nullptr, nullptr);
    const TDiscGrabHandle ripper = DiscGrabDefs::DiscGrab_Create();
    TDiscGrabParams params{};
    params.Drive = drive;
    params.EncFormat = 2;
    params.EncCmdLine = qm::workflow::kEncoderCommandLine;
    params.EncoderPriority = 32;
    DiscGrabDefs::DiscGrab_SetParams(ripper, params);
    for (int n = 1; n <= tracks; ++n) {
      const std::u16string path = qm::workflow::CheminPiste(bench.home.path(), n);
      DiscGrabDefs::DiscGrab_AddTracks(ripper, path.c_str());
    }
    DiscGrabDefs::DiscGrab_Ripp(ripper);
    DiscGrabDefs::DiscGrab_Free(ripper);
    BASS_Free();
    state.SetIterationTime(Since(start));
  }
}
BENCHMARK(BM_RipEngineAlone)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

void BM_SendThroughWindow(benchmark::State& state) {
  Bench bench;
  qm::test::RefServer server({.seed = "album Bench\nid B-1\n"});
  qm::test::WriteFile(bench.home.path() / "config.ini",
                      "[Param]\r\nadresse_serveur_qm=" + server.BaseUrl() +
                          "\r\nserveur_accuraterip=" + server.BaseUrl() + "\r\n");
  qm::window::TForm1 window(bench.dialogs, bench.home.path(), qm::test::BinPath("Qm_ripper"));
  auto& s = window.State();
  s.var_url_serveur = server.BaseUrl();
  s.tableau_album = {{u"B-1", u"Bench", 0}};
  window.SetAlbumNames({u"Bench"});
  ShowAndList(window);
  auto* rip = window.findChild<QPushButton*>(QStringLiteral("btn_rip_cd"));
  rip->setEnabled(true);
  rip->click();
  auto* send = window.findChild<QPushButton*>(QStringLiteral("Btn_envoi_piste"));
  double longest = 0;
  for (auto _ : state) {
    send->setEnabled(true);
    PauseMeter meter;
    const auto start = Clock::now();
    send->click();
    state.SetIterationTime(Since(start));
    longest = std::max(longest, meter.LongestMs());
  }
  state.counters["longest_pause_ms"] = longest;
}
BENCHMARK(BM_SendThroughWindow)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  DiscGrabDefs::LoadDiscGrabLibrary();
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DiscGrabDefs::UnloadDiscGrabLibrary();
  return 0;
}
