// The command line's build of a library: 32 magazines whose engine sleeps 0.2 s with 8 jobs
// against 1; the sample engine over 200 generated magazines with as many jobs as cores against
// 1; and the command line's cost per magazine against bare starts of the same engine command,
// without the fixed cost of starting the program and reading the library once.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace {

constexpr double kMinSpeedUp = 6.0;
constexpr double kMaxOverhead = 0.10;
constexpr int kOverheadMagazines = 200;

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs the argument vector in the folder and waits for it; its exit status.
int Run(const std::vector<std::string>& argv, const std::string& folder) {
  std::vector<char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int status = -1;
  if (posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) == 0)
    waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A program folder beside a copy of the built program, with the given engine.
class ProgramFolder {
 public:
  ProgramFolder(const std::string& interpreter, const std::string& engine,
                const std::string& script) {
    const std::string appDir = PWB_APPDIR;
    std::filesystem::copy(appDir, folder_.Path(), std::filesystem::copy_options::recursive);
    folder_.Write("PelorinWebBuilder.ini", "[PelorinWebBuilder]\r\nLang=English.lng\r\nPerlPath=" +
                                               interpreter + "\r\nEngine=" + engine + "\r\n");
    if (!script.empty()) folder_.Write(engine, script);
  }
  std::string Program() const { return folder_.Path() + "PelorinWebBuilder"; }
  std::string Dir() const { return folder_.Path(); }

 private:
  TempDir folder_;
};

// A library of `count` magazines, each building its own page from the example's templates.
std::string WriteLibrary(const TempDir& folder, int count) {
  std::filesystem::copy(PWB_SOURCE_DIR "/examples", folder.Path() + "lib",
                        std::filesystem::copy_options::recursive);
  std::string library =
      "Name=Bench\r\nDir.Magazine=magazine\\\r\nDefault.File.Dictionary=dic\\dictionary.txt\r\n"
      "Default.File.Cover=template\\cover.html\r\nDefault.File.Page=template\\page.html\r\n"
      "Default.Dir.Article=article\\spring\\\r\nDefault.Dir.Destination=public\\\r\n";
  for (int i = 0; i < count; ++i) {
    const std::string name = "m" + std::to_string(i);
    library += "File.Magazine=" + name + ".pmg\r\n";
    folder.Write("lib/magazine/" + name + ".pmg", "Name=" + name +
                                                      "\r\nFile.Article=spring.txt\r\n"
                                                      "File.Destination=" +
                                                      name + ".html\r\n");
  }
  return folder.Write("lib/bench.plb", library);
}

double TimeBuild(const ProgramFolder& program, const std::string& library, int jobs) {
  const double start = Now();
  const int status = Run({program.Program(), "--build", library, "--jobs", std::to_string(jobs)},
                         std::filesystem::path(library).parent_path().string());
  const double seconds = Now() - start;
  if (status != 0) std::fprintf(stderr, "build with %d jobs failed: %d\n", jobs, status);
  return seconds;
}

}  // namespace

int main() {
  bool met = true;
  {
    TempDir folder;
    const std::string library = WriteLibrary(folder, 32);
    ProgramFolder program("/bin/sh", "sleep.sh", "sleep 0.2\n");
    const double one = TimeBuild(program, library, 1);
    const double eight = TimeBuild(program, library, 8);
    std::printf(
        "32 magazines, engine sleeping 0.2 s: 1 job %.2f s, 8 jobs %.2f s: %.1fx "
        "(at least %.0fx)\n",
        one, eight, one / eight, kMinSpeedUp);
    met = met && one / eight >= kMinSpeedUp;
  }
  {
    TempDir folder;
    const std::string library = WriteLibrary(folder, 200);
    ProgramFolder program("/usr/bin/perl", "engine/sample_engine.pl", "");
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const double one = TimeBuild(program, library, 1);
    const double all = TimeBuild(program, library, cores);
    std::printf("200 magazines, sample engine: 1 job %.2f s, %d jobs %.2f s: %.1fx\n", one, cores,
                all, one / all);
  }
  {
    // The same engine command, spawned bare once per magazine, against the build of the library
    // less the build of a library without magazines.
    TempDir folder;
    const std::string library = WriteLibrary(folder, kOverheadMagazines);
    TempDir emptyFolder;
    const std::string empty = WriteLibrary(emptyFolder, 0);
    ProgramFolder program("/usr/bin/perl", "trivial.pl", "\n");
    const std::string libraryDir = folder.Path() + "lib";
    std::vector<double> overheads;
    for (int round = 0; round < 5; ++round) {
      const double build = TimeBuild(program, library, 1) - TimeBuild(program, empty, 1);
      const double start = Now();
      for (int i = 0; i < kOverheadMagazines; ++i)
        Run({"/usr/bin/perl", program.Dir() + "trivial.pl", "dic/dictionary.txt",
             "template/cover.html", "template/page.html", "article/spring/spring.txt",
             "public/m" + std::to_string(i) + ".html", "Default", "", ""},
            libraryDir);
      const double bare = Now() - start;
      std::printf("  %d magazines: build less start-up %.3f s, bare starts %.3f s\n",
                  kOverheadMagazines, build, bare);
      overheads.push_back(build / bare - 1);
    }
    std::sort(overheads.begin(), overheads.end());
    const double overhead = overheads[overheads.size() / 2];
    std::printf("command line per magazine against bare starts: %+.1f %% (limit %.0f %%)\n",
                overhead * 100, kMaxOverhead * 100);
    met = met && overhead < kMaxOverhead;
  }
  return met ? 0 : 1;
}
