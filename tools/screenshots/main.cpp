#include <QApplication>
#include <QPalette>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Screenshots.h"
#include "forms/Application.h"
#include "forms/Colors.h"
#include "platform/ErrorReport.h"

// pwb_screenshots FOLDER PROGRAM [LIBRARY]: starts the windows as PROGRAM would start them, with
// the settings of its folder, and writes the pictures of every window into FOLDER. With
// PWB_SCREENSHOTS_PALETTE=dark the windows are made under a dark palette.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FOLDER PROGRAM [LIBRARY]\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  std::vector<char*> arguments{argv[0]};
  for (int i = 3; i < argc; ++i) arguments.push_back(argv[i]);
  int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  return RunApplication(
      count, arguments.data(), argv[2],
      [folder] {
        bool written = false;
        platform::Guarded([&] { written = WriteScreenshots(folder); });
        return written ? 0 : 1;
      },
      [] {
        const char* palette = std::getenv("PWB_SCREENSHOTS_PALETTE");
        if (palette && std::strcmp(palette, "dark") == 0) QApplication::setPalette(DarkPalette());
      });
}
