// The window tests run on the real Qt application (the offscreen platform unless
// another is named) with the engine bound as the program binds it.
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/DiscGrabDefs.h"
#include "tests/support/SmallFileSystem.h"

namespace {

// Painting hands work to Qt's pooled threads. The application's end stops them, but a
// stopped thread still frees its Qt thread data a moment after it is joined; the leak
// check at exit, started in that moment, would report that data as lost. Waiting until
// no pooled thread is left (a few seconds at most) closes that window.
bool APooledThreadRemains() {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream name(task.path() / "comm");
    std::string line;
    if (std::getline(name, line) && line == "Thread (pooled)") return true;
  }
  return false;
}

void WaitForPooledThreadsToEnd() {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (APooledThreadRemains() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread: the tests of a full disk mount small file systems in it.
  qm::test::EntrerEspaceDeMontagePrive();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  DiscGrabDefs::LoadDiscGrabLibrary();
  int result = 0;
  {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    result = RUN_ALL_TESTS();
  }
  WaitForPooledThreadsToEnd();
  DiscGrabDefs::UnloadDiscGrabLibrary();
  return result;
}
