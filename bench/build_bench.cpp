// The command line's build of a library: 32 magazines whose engine sleeps 0.2 s with 8 jobs
// against 1; the sample engine over 200 generated magazines with as many jobs as cores against
// 1; the command line's cost per magazine against bare starts of the same engine command,
// without the fixed cost of starting the program and reading the library once, and against
// xargs -P N over the same argument vectors; and over 10 000 magazines with an engine that only
// writes its page, a build of what changed when nothing did against the full build and against
// make -r -q over a Makefile of one rule per magazine on the same files, and 2 500 magazines
// chosen by name against all of them.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "Timing.h"

extern char** environ;

namespace {

constexpr double kMinSpeedUp = 6.0;
constexpr double kMaxOverhead = 0.10;
constexpr int kOverheadMagazines = 200;
constexpr int kManyMagazines = 10000;
constexpr int kChosenMagazines = 2500;
constexpr double kMaxUnchanged = 0.05;
constexpr double kMaxAgainstMake = 1.0;
constexpr double kMaxChosen = 0.4;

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

double TimeBuild(const ProgramFolder& program, const std::string& library, int jobs,
                 const std::vector<std::string>& more = {}) {
  std::vector<std::string> argv = {program.Program(), "--build", library, "--jobs",
                                   std::to_string(jobs)};
  argv.insert(argv.end(), more.begin(), more.end());
  const double start = Now();
  const int status = Run(argv, std::filesystem::path(library).parent_path().string());
  const double seconds = Now() - start;
  if (status != 0) std::fprintf(stderr, "build with %d jobs failed: %d\n", jobs, status);
  return seconds;
}

// A Makefile in the library's folder with a rule per magazine of WriteLibrary: its page from the
// files that the build state stamps for it (the library and magazine files, the engine script
// and its interpreter, the dictionary, cover, page and article), under one goal.
void WriteMakefile(const TempDir& folder, int count, const std::string& script,
                   const std::string& interpreter) {
  std::string all = ".PHONY: all\nall:";
  std::string rules;
  for (int i = 0; i < count; ++i) {
    const std::string name = "m" + std::to_string(i);
    all += " public/" + name + ".html";
    rules += "public/" + name + ".html: bench.plb magazine/" + name + ".pmg " + script + " " +
             interpreter +
             " dic/dictionary.txt template/cover.html template/page.html"
             " article/spring/spring.txt\n\t@:\n";
  }
  folder.Write("lib/Makefile", all + "\n" + rules);
}

}  // namespace

int main() {
  bool met = true;
  // What was built is kept in a folder of the benchmark's own.
  TempDir state;
  setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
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
    // The same engine command, spawned bare once per magazine but the first, against the build of
    // the library less the build of a library of its first magazine alone: a library of none
    // fails at once, which would leave the start-up of a build out of the floor.
    TempDir folder;
    const std::string library = WriteLibrary(folder, kOverheadMagazines);
    TempDir firstFolder;
    const std::string first = WriteLibrary(firstFolder, 1);
    ProgramFolder program("/usr/bin/perl", "trivial.pl", "\n");
    const std::string libraryDir = folder.Path() + "lib";
    std::vector<double> overheads;
    for (int round = 0; round < 5; ++round) {
      const double build = TimeBuild(program, library, 1) - TimeBuild(program, first, 1);
      const double start = Now();
      for (int i = 1; i < kOverheadMagazines; ++i)
        Run({"/usr/bin/perl", program.Dir() + "trivial.pl", "dic/dictionary.txt",
             "template/cover.html", "template/page.html", "article/spring/spring.txt",
             "public/m" + std::to_string(i) + ".html", "Default", "", ""},
            libraryDir);
      const double bare = Now() - start;
      std::printf("  %d magazines: build less start-up %.3f s, bare starts %.3f s\n",
                  kOverheadMagazines, build, bare);
      overheads.push_back(build / bare - 1);
    }
    const double overhead = Median(overheads);
    std::printf("command line per magazine against bare starts: %+.1f %% (limit %.0f %%)\n",
                overhead * 100, kMaxOverhead * 100);
    met = met && overhead < kMaxOverhead;

    // xargs -P N over the same argument vectors, NUL-separated, eight to an engine run.
    std::string vectors;
    for (int i = 1; i < kOverheadMagazines; ++i)
      for (const std::string& argument :
           {std::string("dic/dictionary.txt"), std::string("template/cover.html"),
            std::string("template/page.html"), std::string("article/spring/spring.txt"),
            "public/m" + std::to_string(i) + ".html", std::string("Default"), std::string(),
            std::string()})
        vectors += argument + '\0';
    folder.Write("lib/vectors", vectors);
    for (int jobs : {1, 4, 8}) {
      std::vector<double> ratios;
      for (int round = 0; round < 5; ++round) {
        const double build = TimeBuild(program, library, jobs) - TimeBuild(program, first, jobs);
        const double start = Now();
        Run({"/bin/sh", "-c",
             "xargs -0 -n 8 -P " + std::to_string(jobs) + " /usr/bin/perl '" + program.Dir() +
                 "trivial.pl' < vectors"},
            libraryDir);
        ratios.push_back(build / (Now() - start) - 1);
      }
      const double againstXargs = Median(ratios);
      std::printf("command line with %d jobs against xargs -P %d: %+.1f %% (limit %.0f %%)\n", jobs,
                  jobs, againstXargs * 100, kMaxOverhead * 100);
      met = met && againstXargs < kMaxOverhead;
    }
  }
  {
    // An engine that only writes its page, so that the program's own work shows.
    TempDir folder;
    const std::string library = WriteLibrary(folder, kManyMagazines);
    ProgramFolder program("/bin/sh", "page.sh", ": > \"$5\"\n");
    // Medians of three, since the machine's other work shows in single builds of seconds.
    std::vector<double> fulls, unchangeds;
    for (int round = 0; round < 3; ++round) {
      fulls.push_back(TimeBuild(program, library, 8));
      unchangeds.push_back(TimeBuild(program, library, 8, {"--changed"}));
    }
    const double full = Median(fulls);
    const double unchanged = Median(unchangeds);
    std::printf(
        "%d magazines: full build %.2f s, build of what changed with nothing changed %.3f s: "
        "%.1f %% (limit %.0f %%)\n",
        kManyMagazines, full, unchanged, unchanged / full * 100, kMaxUnchanged * 100);
    met = met && unchanged / full <= kMaxUnchanged;

    // make's own check of the same files, every page up to date after the builds above.
    WriteMakefile(folder, kManyMagazines, program.Dir() + "page.sh", "/bin/sh");
    const std::string libraryDir = folder.Path() + "lib";
    std::vector<double> makes;
    bool makeUpToDate = true;
    for (int round = 0; round < 3; ++round) {
      const double start = Now();
      makeUpToDate =
          Run({"/usr/bin/make", "-r", "-q", "-f", "Makefile"}, libraryDir) == 0 && makeUpToDate;
      makes.push_back(Now() - start);
    }
    if (!makeUpToDate) std::fprintf(stderr, "make -q found a page out of date\n");
    const double make = Median(makes);
    std::printf(
        "%d magazines, nothing changed: build of what changed %.3f s, make -r -q %.3f s: %.2fx "
        "(limit %.1fx)\n",
        kManyMagazines, unchanged, make, unchanged / make, kMaxAgainstMake);
    met = met && makeUpToDate && unchanged / make <= kMaxAgainstMake;

    std::vector<std::string> chosen;
    for (int i = 0; i < kManyMagazines; i += kManyMagazines / kChosenMagazines)
      chosen.insert(chosen.end(), {"--magazine", "m" + std::to_string(i) + ".pmg"});
    std::vector<double> somes;
    for (int round = 0; round < 3; ++round) somes.push_back(TimeBuild(program, library, 8, chosen));
    const double some = Median(somes);
    std::printf("%d of %d chosen by name %.2f s against all %.2f s: %.2fx (limit %.1fx)\n",
                kChosenMagazines, kManyMagazines, some, full, some / full, kMaxChosen);
    met = met && some / full <= kMaxChosen;
  }
  return met ? 0 : 1;
}
