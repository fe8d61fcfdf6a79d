// Peak memory of the run log over many talkative engine runs: each run prints SIZE MB, goes
// through the engine runner into the program's log, and stays there as long as the log keeps it.
// The floor is this process's peak after it has held one plain buffer of SIZE MB.
//
//   runlog_bench [COUNT [SIZE]]       600 runs of 10 MB unless told
//
// Exits with 1 when the peak exceeds the floor by more than the log's budget.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Memory.h"
#include "TempDir.h"
#include "external/RunLog.h"
#include "external/UExecuter.h"
#include "settings/UIniFileReader.h"

namespace {

// Holds a buffer of the size, every page of it touched, and lets it go.
void HoldPlainBuffer(std::size_t bytes) {
  auto buffer = std::make_unique<char[]>(bytes);
  for (std::size_t i = 0; i < bytes; i += 4096) buffer[i] = 'x';
  std::printf("plain buffer held: %.1f MB resident\n",
              static_cast<double>(StatusBytes("VmRSS")) / kMb);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 600;
  const std::size_t megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10;
  if (count < 1 || megabytes < 1) {
    std::fprintf(stderr, "usage: runlog_bench [COUNT [SIZE_MB]]\n");
    return 2;
  }
  const std::size_t bytes = megabytes << 20;
  QCoreApplication application(argc, argv);

  TempDir folder;
  folder.Write("language.ini", "[Message]\r\nexec_error_emessage=engine failed: %s\r\n");
  folder.Write("version.txt", "appliname=bench\r\n");
  folder.Write("PelorinWebBuilder.ini",
               "[PelorinWebBuilder]\r\nLang=language.ini\r\nPerlPath=/bin/sh\r\n"
               "Engine=noisy.sh\r\n");
  folder.Write("noisy.sh", "head -c " + std::to_string(bytes) + " /dev/zero | tr '\\0' x\n");
  TIniFileReader reader(folder.Path() + "PelorinWebBuilder");
  IniReader = &reader;
  TExecuter executer;

  HoldPlainBuffer(bytes);
  const std::size_t floor = StatusBytes("VmHWM");
  int failed = 0;
  for (int i = 0; i < count; ++i)
    if (!executer.RunEngine(folder.Path(), "d", "c", "p", "a", "o", "Default", "", "")) ++failed;
  const std::size_t peak = StatusBytes("VmHWM");
  std::size_t logged = 0;
  for (const EngineRun& run : EngineRunLog().Runs()) logged += run.output.size();
  IniReader = nullptr;

  const std::size_t budget = EngineRunLog().Budget();
  std::printf("%d runs of %zu MB (%d failed), %zu runs logged holding %.1f MB of output\n", count,
              megabytes, failed, EngineRunLog().Runs().size(), static_cast<double>(logged) / kMb);
  std::printf("resident at the end: %.1f MB; the log counts %.1f MB\n",
              static_cast<double>(StatusBytes("VmRSS")) / kMb,
              static_cast<double>(EngineRunLog().HeldBytes()) / kMb);
  std::printf(
      "peak %.1f MB, floor %.1f MB: %.1f times the floor, %.1f MB above it (budget %.0f MB)\n",
      static_cast<double>(peak) / kMb, static_cast<double>(floor) / kMb,
      static_cast<double>(peak) / static_cast<double>(floor),
      static_cast<double>(peak - floor) / kMb, static_cast<double>(budget) / kMb);
  return failed == 0 && peak <= floor + budget ? 0 : 1;
}
