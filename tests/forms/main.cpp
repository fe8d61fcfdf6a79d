#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "TempUserFolders.h"

int main(int argc, char** argv) {
  // Windows are drawn without a display, also when the test runs outside ctest.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Whatever a test starts, the program never sees the real user's folders.
  TempUserFolders user;
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
