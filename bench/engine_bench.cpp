// The engine runner's costs: the processor time this program takes while an engine runs, and the
// time of engine runs against bare spawns of the same command from a minimal loop.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "Timing.h"
#include "external/UExecuter.h"
#include "settings/UIniFileReader.h"

extern char** environ;

namespace {

constexpr int kRuns = 100;
constexpr int kRounds = 5;
constexpr double kMaxCpuShare = 0.02;
constexpr double kMaxOverhead = 0.10;

double Seconds(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct EngineScript {
  std::string interpreter;
  std::string script;
};

// A program folder with engine scripts; its reader is IniReader while it lives.
class EngineFolder {
 public:
  EngineFolder() {
    folder_.Write("language.ini", "[Message]\r\nexec_error_emessage=engine failed: %s\r\n");
    folder_.Write("version.txt", "appliname=bench\r\n");
    folder_.Write("sleeping.pl", "sleep 3;\n");
    folder_.Write("trivial.pl", "");
    folder_.Write("trivial.sh", "");
    Use({"/bin/sh", "trivial.sh"});
    reader_ = std::make_unique<TIniFileReader>(Dir() + "PelorinWebBuilder");
    IniReader = reader_.get();
  }
  ~EngineFolder() { IniReader = nullptr; }
  EngineFolder(const EngineFolder&) = delete;
  EngineFolder& operator=(const EngineFolder&) = delete;

  const std::string& Dir() const { return folder_.Path(); }
  void Use(const EngineScript& engine) const {
    folder_.Write("PelorinWebBuilder.ini",
                  "[PelorinWebBuilder]\r\nLang=language.ini\r\n"
                  "PerlPath=" +
                      engine.interpreter +
                      "\r\n"
                      "Engine=" +
                      engine.script + "\r\n");
  }

 private:
  TempDir folder_;
  std::unique_ptr<TIniFileReader> reader_;
};

const std::vector<std::string> kArguments = {
    "dictionary.txt",   "cover.html", "page.html", "article.txt",
    "destination.html", "Default",    "",          ""};

bool RunEngine(const TExecuter& executer, const EngineFolder& folder) {
  const std::vector<std::string>& a = kArguments;
  return executer.RunEngine(folder.Dir(), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

// The same command as the engine run's, spawned and waited for with nothing around it.
class BareSpawn {
 public:
  BareSpawn(const EngineFolder& folder, const EngineScript& engine)
      : argv_{engine.interpreter, folder.Dir() + engine.script} {
    argv_.insert(argv_.end(), kArguments.begin(), kArguments.end());
    for (std::string& argument : argv_) pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addchdir_np(&actions_, folder.Dir().c_str());
  }
  ~BareSpawn() { posix_spawn_file_actions_destroy(&actions_); }

  void Run() {
    pid_t pid;
    int status;
    if (posix_spawn(&pid, pointers_[0], &actions_, nullptr, pointers_.data(), environ) == 0) {
      waitpid(pid, &status, 0);
    }
  }

 private:
  std::vector<std::string> argv_;
  std::vector<char*> pointers_;
  posix_spawn_file_actions_t actions_;
};

// The two kinds of run alternate, so that both see the same state of the machine. Gives the
// median over the rounds of (time of the engine runs / time of the bare spawns) - 1.
double Overhead(const TExecuter& executer, const EngineFolder& folder, const EngineScript& engine) {
  folder.Use(engine);
  BareSpawn bare(folder, engine);
  std::vector<double> overheads;
  for (int round = 0; round < kRounds; ++round) {
    double engineTotal = 0;
    double bareTotal = 0;
    for (int i = 0; i < kRuns; ++i) {
      double start = Seconds(CLOCK_MONOTONIC);
      if (!RunEngine(executer, folder)) std::fprintf(stderr, "engine run failed\n");
      double middle = Seconds(CLOCK_MONOTONIC);
      bare.Run();
      engineTotal += middle - start;
      bareTotal += Seconds(CLOCK_MONOTONIC) - middle;
    }
    std::printf("  %s: %d engine runs %.1f ms, %d bare spawns %.1f ms\n",
                engine.interpreter.c_str(), kRuns, engineTotal * 1e3, kRuns, bareTotal * 1e3);
    overheads.push_back(engineTotal / bareTotal - 1);
  }
  return Median(overheads);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  EngineFolder folder;
  TExecuter executer;

  folder.Use({"/usr/bin/perl", "sleeping.pl"});
  double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  double wallStart = Seconds(CLOCK_MONOTONIC);
  RunEngine(executer, folder);
  double cpuShare =
      (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) / (Seconds(CLOCK_MONOTONIC) - wallStart);
  std::printf("waiting for a 3 s engine: %.3f %% of one core (limit %.0f %%)\n", cpuShare * 100,
              kMaxCpuShare * 100);

  // The limit holds for a trivial engine as the program runs it, a Perl script. The shell, the
  // cheapest process there is, shows the fixed cost of a run at its largest.
  double perl = Overhead(executer, folder, {"/usr/bin/perl", "trivial.pl"});
  double shell = Overhead(executer, folder, {"/bin/sh", "trivial.sh"});
  std::printf("trivial Perl engine against bare spawns: %+.1f %% (limit %.0f %%)\n", perl * 100,
              kMaxOverhead * 100);
  std::printf("trivial shell script against bare spawns: %+.1f %% (for information)\n",
              shell * 100);
  return cpuShare < kMaxCpuShare && perl < kMaxOverhead ? 0 : 1;
}
