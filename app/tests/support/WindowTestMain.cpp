// The window tests run on the real Qt application (the offscreen platform unless
// another is named) with the engine bound as the program binds it.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "app/DiscGrabDefs.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  DiscGrabDefs::LoadDiscGrabLibrary();
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  const int result = RUN_ALL_TESTS();
  DiscGrabDefs::UnloadDiscGrabLibrary();
  return result;
}
