// The run log's window over many runs: COUNT engine runs (an empty shell script) with the window
// open against the same runs with it closed, events handled after every run, offscreen.
//
//   runlog_window_bench [COUNT]       400 runs unless told
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TempDir.h"
#include "external/UExecuter.h"
#include "forms/runs/UFrmRunLog.h"
#include "settings/UIniFileReader.h"

namespace {

double TimeRuns(TExecuter& executer, const std::string& folder, int count) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    executer.RunEngine(folder, "d", "c", "p", "a", "o", "Default", "", "");
    QApplication::processEvents();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 400;
  if (count < 1) {
    std::fprintf(stderr, "usage: runlog_window_bench [COUNT]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  TempDir folder;
  folder.Write("language.ini", "[Caption]\r\n");
  folder.Write("version.txt", "appliname=bench\r\n");
  folder.Write(
      "PelorinWebBuilder.ini",
      "[PelorinWebBuilder]\r\nLang=language.ini\r\nPerlPath=/bin/sh\r\nEngine=empty.sh\r\n");
  folder.Write("empty.sh", "\n");
  TIniFileReader reader(folder.Path() + "PelorinWebBuilder");
  IniReader = &reader;
  TExecuter executer;
  FrmRunLog = new TFrmRunLog();

  // Open first: its list then holds the fewer runs of the two.
  FrmRunLog->ShowNewest();
  const double open = TimeRuns(executer, folder.Path(), count);
  FrmRunLog->hide();
  const double closed = TimeRuns(executer, folder.Path(), count);
  std::printf("%d runs: log open %.3f s, closed %.3f s: %.2fx\n", count, open, closed,
              open / closed);

  delete FrmRunLog;
  FrmRunLog = nullptr;
  IniReader = nullptr;
  return 0;
}
