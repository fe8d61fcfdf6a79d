// The run log's window during a run of every magazine whose engines print much: ENGINES engines
// of SIZE MB each, JOBS side by side, offscreen, through the real progress and run log windows.
// The window is opened OPENS times during the run, each time on the newest run, and closed at
// the next run's end; the floor is the same run with the window never opened. Each run is a
// process of its own, so that each peak memory is its own.
//
//   runlog_talk_bench [ENGINES [SIZE [JOBS [OPENS]]]]       64 engines of 19 MB, 4 jobs, 7 opens
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Memory.h"
#include "TempDir.h"
#include "Timing.h"
#include "external/RunScheduler.h"
#include "external/UExecuter.h"
#include "forms/runs/UFrmProgress.h"
#include "forms/runs/UFrmRunLog.h"
#include "settings/UIniFileReader.h"

namespace {

// The progress window, and the run log opened on the newest run at evenly spaced ends of runs,
// as a user's click would open it: from the event loop that drains the engines' pipes.
class OpeningProgress : public ProgressView {
 public:
  OpeningProgress(int engines, int opens) : every_(engines / (opens + 1)), opens_(opens) {}

  void Start(int min, int max) override { FrmProgress->Start(min, max); }
  void SetPosition(int position) override { FrmProgress->SetPosition(position); }
  void ShowStep(const std::string& text) override { FrmProgress->ShowStep(text); }
  void Finish() override { FrmProgress->Finish(); }
  void MagazineEnded(int index, const std::string&, const std::string&, EngineResult,
                     const EngineRun*) override {
    if (FrmRunLog->isVisible()) QTimer::singleShot(0, [] { FrmRunLog->close(); });
    if (opened_ < opens_ && every_ > 0 && (index + 1) % every_ == 0) {
      ++opened_;
      QTimer::singleShot(0, [] { FrmRunLog->ShowNewest(); });
    }
  }

 private:
  int every_;
  int opens_;
  int opened_ = 0;
};

// One run in this process: prints its seconds and its peak memory.
int Run(int argc, char** argv) {
  const std::string folder = argv[2];
  const int engines = std::atoi(argv[3]);
  const int jobs = std::atoi(argv[4]);
  const int opens = std::atoi(argv[5]);
  // The destinations' locks stay in the bench's folder.
  setenv("XDG_STATE_HOME", (folder + "state").c_str(), 1);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  TIniFileReader reader(folder + "PelorinWebBuilder");
  IniReader = &reader;
  TExecuter executer;
  Executer = &executer;
  FrmProgress = new TFrmProgress();
  FrmRunLog = new TFrmRunLog();

  std::vector<RunScheduler::Entry> entries;
  for (int i = 0; i < engines; ++i) {
    const EngineJob job{.magazine = "m" + std::to_string(i),
                        .magazineFile = "m.pmg",
                        .workingDir = folder,
                        .dictionary = "d",
                        .cover = "c",
                        .page = "p",
                        .article = "a",
                        .destination = folder + "out/" + std::to_string(i) + ".html",
                        .location = "Default",
                        .layoutCss = "",
                        .designCss = "",
                        .everyMagazine = true};
    RunScheduler::Entry entry;
    entry.name = job.magazine;
    entry.file = job.magazineFile;
    entry.destination = job.destination;
    entry.build = [job] { return Executer->Build(job); };
    entry.job = [job] { return job; };
    entries.push_back(std::move(entry));
  }
  OpeningProgress progress(engines, opens);
  bool built = false;
  const double seconds =
      TimeOf([&] { built = RunScheduler(progress).Run(std::move(entries), jobs); });
  std::printf("%.3f %zu %d\n", seconds, StatusBytes("VmHWM"), built ? 1 : 0);

  delete FrmRunLog;
  FrmRunLog = nullptr;
  delete FrmProgress;
  FrmProgress = nullptr;
  Executer = nullptr;
  IniReader = nullptr;
  return 0;
}

struct Result {
  double seconds = 0;
  double megabytes = 0;
  bool built = false;
};

Result RunProcess(const std::string& self, const std::string& folder, int engines, int jobs,
                  int opens) {
  const std::string command = "'" + self + "' run '" + folder + "' " + std::to_string(engines) +
                              " " + std::to_string(jobs) + " " + std::to_string(opens) +
                              " 2>/dev/null";
  Result result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::size_t peak = 0;
  int built = 0;
  if (std::fscanf(pipe, "%lf %zu %d", &result.seconds, &peak, &built) == 3) {
    result.megabytes = static_cast<double>(peak) / kMb;
    result.built = built == 1;
  }
  pclose(pipe);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "run") return Run(argc, argv);
  const int engines = argc > 1 ? std::atoi(argv[1]) : 64;
  const int megabytes = argc > 2 ? std::atoi(argv[2]) : 19;
  const int jobs = argc > 3 ? std::atoi(argv[3]) : 4;
  const int opens = argc > 4 ? std::atoi(argv[4]) : 7;
  if (engines < 1 || megabytes < 1 || jobs < 1 || opens < 1) {
    std::fprintf(stderr, "usage: runlog_talk_bench [ENGINES [SIZE_MB [JOBS [OPENS]]]]\n");
    return 2;
  }
  TempDir folder;
  folder.Write("language.ini", "[Caption]\r\n");
  folder.Write("version.txt", "appliname=bench\r\n");
  folder.Write("PelorinWebBuilder.ini",
               "[PelorinWebBuilder]\r\nLang=language.ini\r\nPerlPath=/bin/sh\r\n"
               "Engine=talk.sh\r\n");
  // One long line, as an engine that prints a page's markup without line breaks does.
  folder.Write("talk.sh", "head -c " + std::to_string(static_cast<long long>(megabytes) << 20) +
                              " /dev/zero | tr '\\0' x\n");
  const std::string self = "/proc/self/exe";
  char resolved[4096];
  const ssize_t length = readlink(self.c_str(), resolved, sizeof resolved - 1);
  if (length <= 0) return 1;
  const std::string program(resolved, static_cast<std::size_t>(length));

  const Result floor = RunProcess(program, folder.Path(), engines, jobs, 0);
  const Result opened = RunProcess(program, folder.Path(), engines, jobs, opens);
  if (!floor.built || !opened.built) {
    std::fprintf(stderr, "a run failed\n");
    return 1;
  }
  std::printf("%d engines of %d MB, %d jobs\n", engines, megabytes, jobs);
  std::printf("window never opened: %.2f s, peak %.0f MB\n", floor.seconds, floor.megabytes);
  std::printf("window opened %d times: %.2f s, peak %.0f MB: %.2fx the time, %+.0f MB\n", opens,
              opened.seconds, opened.megabytes, opened.seconds / floor.seconds,
              opened.megabytes - floor.megabytes);
  return 0;
}
