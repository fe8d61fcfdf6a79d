#include <QString>
#include <cstdio>
#include <vector>

#include "Screenshots.h"
#include "forms/Application.h"
#include "platform/ErrorReport.h"

// pwb_screenshots FOLDER PROGRAM [LIBRARY]: starts the windows as PROGRAM would start them, with
// the settings of its folder, and writes the pictures of every window into FOLDER.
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
  return RunApplication(count, arguments.data(), argv[2], [folder] {
    bool written = false;
    platform::Guarded([&] { written = WriteScreenshots(folder); });
    return written ? 0 : 1;
  });
}
