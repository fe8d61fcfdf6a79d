// The program run as itself from a temporary program folder whose engine is a shell script that
// records what it gets: the command line, and the window under a stop signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TempUserFolders.h"
#include "WaitUntil.h"
#include "platform/Process.h"

namespace {

// Records the article and the location it builds in the library folder, and its parent (the
// program) beside it; "fail" fails, "hang" starts a child and waits for it for up to 20 s.
const char* const kEngine =
    "printf '%s %s\\n' \"$4\" \"$6\" >> runs.txt\n"
    "echo $PPID > program.pid\n"
    "case \"$4\" in\n"
    "  *fail*) echo \"cannot build $4\"; exit 3;;\n"
    "  *hang*) sleep 20 & echo $! > child.txt; wait; exit 1;;\n"
    "esac\n"
    "mkdir -p out && printf 'page of %s' \"$4\" > \"$5\"\n";

const char* const kLibrary =
    "Name=Cli\r\nDir.Magazine=magazine\\\r\nDefault.Dir.Article=article\\\r\n"
    "Default.Dir.Destination=out\\\r\nDefault.File.Dictionary=dictionary.txt\r\n"
    "Default.File.Cover=cover.html\r\nDefault.File.Page=page.html\r\n"
    "Location=Office\r\n"
    "File.Magazine=a.pmg\r\nFile.Magazine=b.pmg\r\nFile.Magazine=c.pmg\r\n";

class BuildCommand : public testing::Test {
 protected:
  void SetUp() override {
    const std::string appDir = PWB_APPDIR;
    const std::string program = dir.Path() + "PelorinWebBuilder";
    std::filesystem::copy_file(appDir + "/PelorinWebBuilder", program);
    for (const char* file : {"English.lng", "version.txt"})
      dir.Write(file, ReadBytes(appDir + "/" + file));
    dir.Write(
        "PelorinWebBuilder.ini",
        "[PelorinWebBuilder]\r\nLang=English.lng\r\nPerlPath=/bin/sh\r\nEngine=engine.sh\r\n");
    dir.Write("engine.sh", kEngine);
    dir.Write("lib/library.plb", kLibrary);
    for (const char* name : {"a", "b", "c"})
      dir.Write(std::string("lib/magazine/") + name + ".pmg",
                std::string("Name=Mag ") + name + "\r\nFile.Article=" + name +
                    ".txt\r\nFile.Destination=" + name + ".html\r\n");
    // What was built is kept here, not in the user's own state folder.
    setenv("XDG_STATE_HOME", (dir.Path() + "state").c_str(), 1);
  }

  // Runs the program with the arguments in the library folder, without a display.
  platform::ProcessRun Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), dir.Path() + "PelorinWebBuilder");
    return platform::RunProcess(arguments, dir.Path() + "lib/", size_t{1} << 20);
  }

  std::string Runs() const { return ReadIfThere("lib/runs.txt"); }
  std::string ReadIfThere(const std::string& relative) const {
    return std::filesystem::exists(dir.Path() + relative) ? dir.Read(relative) : std::string();
  }
  // The program watching the library, with a report of each round.
  std::unique_ptr<platform::RunningProcess> StartWatch() const {
    platform::ProcessRun failure;
    return platform::StartProcess(
        {dir.Path() + "PelorinWebBuilder", "--watch", "--report", "report.jsonl", "library.plb"},
        dir.Path() + "lib/", size_t{1} << 20, failure);
  }
  // The report of the three magazines is written as the first round ends, just before the wait.
  bool FirstRoundEnded() const {
    return WaitUntil([&] {
      const std::string report = ReadIfThere("lib/report.jsonl");
      return std::count(report.begin(), report.end(), '\n') == 3;
    });
  }
  void Magazine(const char* name, const std::string& article) const {
    dir.Write(std::string("lib/magazine/") + name + ".pmg",
              std::string("Name=Mag ") + name + "\r\nFile.Article=" + article +
                  "\r\nFile.Destination=" + name + ".html\r\n");
  }

  TempDir dir;
};

// No display at all: the command line never needs one.
class NoDisplay {
 public:
  NoDisplay() {
    if (const char* platform = std::getenv("QT_QPA_PLATFORM")) saved_ = platform;
    unsetenv("QT_QPA_PLATFORM");
    setenv("DISPLAY", "", 1);
    unsetenv("WAYLAND_DISPLAY");
  }
  ~NoDisplay() {
    if (!saved_.empty()) setenv("QT_QPA_PLATFORM", saved_.c_str(), 1);
  }

 private:
  std::string saved_;
};

TEST_F(BuildCommand, BuildsEveryMagazineInListOrderWithoutADisplay) {
  NoDisplay noDisplay;
  platform::ProcessRun run = Run({"--build", "library.plb"});
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(Runs(), "article/a.txt Default\narticle/b.txt Default\narticle/c.txt Default\n");
  EXPECT_EQ(dir.Read("lib/out/b.html"), "page of article/b.txt");
  for (const char* line : {"Mag a (a.pmg): ok, ", "Mag b (b.pmg): ok, ", "Mag c (c.pmg): ok, "})
    EXPECT_NE(run.log.find(line), std::string::npos) << line << " in " << run.log;
}

// The exit status: 1 when a magazine failed (its output follows its line, and every magazine was
// built all the same), 2 for a usage error or a library that cannot be read, with a message
// that names the cause; nothing runs then.
TEST_F(BuildCommand, ExitStatusSaysHowTheBuildWent) {
  Magazine("b", "fail.txt");
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string said;
    bool runs;
  } cases[] = {
      {{"--build", "library.plb"}, 1, "Mag b (b.pmg): failed with exit status 3, ", true},
      {{"--build", "missing.plb"}, 2, "missing.plb", false},
      {{"--frob"}, 2, "Unknown option --frob", false},
      {{"--build"}, 2, "The option --build needs a value", false},
      {{"--build", "library.plb", "--jobs", "0"}, 2, "--jobs 0: the number of engines", false},
      {{"--build", "library.plb", "--jobs", "many"}, 2, "from 1 to 64", false},
      {{"-x", "library.plb"}, 2, "Unknown option -x", false},
      {{"-h"}, 0, "Usage: PelorinWebBuilder --build", false},
      {{"--build", "library.plb", "--location", "Home"}, 2, "no location Home", false},
      {{"--build", "library.plb", "--magazine", "d.pmg"}, 2, "no magazine file d.pmg", false},
      {{"--location", "Office"}, 2, "--build LIBRARY.plb", false},
      {{"--build", "library.plb", "other.plb"}, 2, "other.plb is one argument too many", false},
      {{"-j0", "library.plb"}, 2, "--jobs 0: the number of engines", false},
      {{"--build", "library.plb", "-j"}, 2, "The option --jobs needs a value", false},
      {{"--help=yes"}, 2, "Unknown option --help=yes", false},
      {{"-hx"}, 2, "Unknown option -hx", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    std::filesystem::remove(dir.Path() + "lib/runs.txt");
    platform::ProcessRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, c.status);
    EXPECT_NE(run.log.find(c.said), std::string::npos) << run.log;
    EXPECT_EQ(!Runs().empty(), c.runs);
  }
  platform::ProcessRun failed = Run({"--build", "library.plb"});
  EXPECT_NE(failed.log.find("failed with exit status 3, 0."), std::string::npos);
  EXPECT_NE(failed.log.find("s\ncannot build article/fail.txt\n"), std::string::npos) << failed.log;
}

TEST_F(BuildCommand, MagazineAndLocationChooseWhatIsBuilt) {
  const struct {
    std::vector<std::string> magazines;
    std::string runs;
    const char* leftOut;  // a magazine that the output never names
  } cases[] = {
      {{"c.pmg", "A.PMG"}, "article/a.txt Office\narticle/c.txt Office\n", "Mag b"},
      // One that is not the first leaves out every other, the first too.
      {{"b.pmg"}, "article/b.txt Office\n", "Mag a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.magazines.front());
    std::filesystem::remove(dir.Path() + "lib/runs.txt");
    std::vector<std::string> arguments = {"--build", "library.plb", "--location", "office"};
    for (const std::string& magazine : c.magazines) {
      arguments.push_back("--magazine");
      arguments.push_back(magazine);
    }
    platform::ProcessRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(Runs(), c.runs);
    EXPECT_EQ(run.log.find(c.leftOut), std::string::npos) << run.log;
  }
}

// With jobs the magazines run side by side, and their lines come in list order all the same.
TEST_F(BuildCommand, JobsRunSideBySideAndReportInListOrder) {
  dir.Write("engine.sh", std::string("case \"$4\" in *a.txt) sleep 0.5;; esac\n") + kEngine);
  platform::ProcessRun run = Run({"--build", "library.plb", "--jobs", "3"});
  EXPECT_EQ(run.exitCode, 0) << run.log;
  // a sleeps before it records its run: b and c start, and end, while it runs.
  const std::string runs = Runs();
  EXPECT_EQ(runs.size(), 3 * std::string("article/a.txt Default\n").size());
  EXPECT_EQ(runs.substr(runs.size() - 22), "article/a.txt Default\n");
  const size_t a = run.log.find("Mag a (a.pmg): ok");
  const size_t b = run.log.find("Mag b (b.pmg): ok");
  const size_t c = run.log.find("Mag c (c.pmg): ok");
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_NE(c, std::string::npos) << run.log;
}

// On a terminal a progress line rewrites itself before each magazine's line; in a file or a pipe
// there is none.
TEST_F(BuildCommand, ATerminalSeesAProgressLine) {
  if (!std::filesystem::exists("/usr/bin/script")) GTEST_SKIP() << "no script(1) for a terminal";
  platform::ProcessRun run = platform::RunProcess(
      {"/usr/bin/script", "-qec", "'" + dir.Path() + "PelorinWebBuilder' --build library.plb",
       "/dev/null"},
      dir.Path() + "lib/", size_t{1} << 20);
  EXPECT_EQ(run.exitCode, 0) << run.log;
  const std::string shown = "\r2 / 3  Mag b\x1b[K\r\x1b[KMag b (b.pmg): ok, ";
  EXPECT_NE(run.log.find(shown), std::string::npos) << run.log;
  EXPECT_EQ(Run({"--build", "library.plb"}).log.find("\x1b[K"), std::string::npos);
}

TEST_F(BuildCommand, HelpAndVersionSayWhatTheyAre) {
  platform::ProcessRun help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.log.rfind("Usage: PelorinWebBuilder --build LIBRARY.plb", 0), 0u) << help.log;
  platform::ProcessRun version = Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_NE(version.log.find(" v"), std::string::npos);
  EXPECT_TRUE(Runs().empty());
}

// A language file is outside input: a message whose placeholders do not fit its arguments shows
// its key and arguments, and the build goes on to its end and records what it built.
TEST_F(BuildCommand, AMessageThatDoesNotFitShowsItsKeyAndTheBuildGoesOn) {
  std::string language = dir.Read("English.lng");
  const std::string fits = "cli_built=%s (%s): ok, %s s";
  ASSERT_NE(language.find(fits), std::string::npos);
  dir.Write("English.lng",
            language.replace(language.find(fits), fits.size(), "cli_built=%s (%s): ok, %d s"));
  platform::ProcessRun run = Run({"--build", "library.plb"});
  EXPECT_EQ(run.exitCode, 0) << run.log;
  for (const char* line : {"cli_built[Mag a][a.pmg][", "cli_built[Mag c][c.pmg]["})
    EXPECT_NE(run.log.find(line), std::string::npos) << line << " in " << run.log;
  EXPECT_EQ(dir.Read("lib/out/c.html"), "page of article/c.txt");
  const std::string built = Runs();
  EXPECT_EQ(Run({"--build", "library.plb", "--changed"}).exitCode, 0);
  EXPECT_EQ(Runs(), built);
}

// Without the language file that Lang names every text would be empty: the program refuses to
// start, naming the file on its standard error in the system's words, and runs nothing.
TEST_F(BuildCommand, AMissingLanguageFileIsRefusedByName) {
  dir.Write("PelorinWebBuilder.ini",
            "[PelorinWebBuilder]\r\nLang=Englsh.lng\r\nPerlPath=/bin/sh\r\nEngine=engine.sh\r\n");
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"},
                                                    {"--build", "library.plb"},
                                                    {"--list", "library.plb"}}) {
    SCOPED_TRACE(arguments.back());
    std::vector<std::string> errorsOnly = {"/bin/sh", "-c", "\"$0\" \"$@\" 2>&1 >/dev/null",
                                           dir.Path() + "PelorinWebBuilder"};
    errorsOnly.insert(errorsOnly.end(), arguments.begin(), arguments.end());
    const platform::ProcessRun run =
        platform::RunProcess(errorsOnly, dir.Path() + "lib/", size_t{1} << 20);
    EXPECT_EQ(run.exitCode, 2) << run.log;
    EXPECT_NE(run.log.find(dir.Path() + "Englsh.lng"), std::string::npos) << run.log;
  }
  EXPECT_TRUE(Runs().empty());
}

// Ctrl+C, SIGTERM and SIGHUP stop the running engine as the window's stop does: the engine and
// its child are gone, no later magazine starts, and the status is 128 and the signal's number.
TEST_F(BuildCommand, StopSignalsStopTheEnginesAndExitWithTheirStatus) {
  Magazine("b", "hang.txt");
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    for (const char* file : {"lib/runs.txt", "lib/child.txt"})
      std::filesystem::remove(dir.Path() + file);
    QTimer poll;
    bool interrupted = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (interrupted || ReadIfThere("lib/child.txt").empty()) return;
      interrupted = true;
      ::kill(std::stoi(dir.Read("lib/program.pid")), c.signal);
    });
    poll.start(20);
    platform::ProcessRun run = Run({"--build", "library.plb"});
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(run.exitCode, c.status) << run.log;
    EXPECT_EQ(Runs(), "article/a.txt Default\narticle/hang.txt Default\n");
    EXPECT_NE(run.log.find("Mag b (b.pmg): stopped"), std::string::npos) << run.log;
    const pid_t child = std::stoi(dir.Read("lib/child.txt"));
    EXPECT_TRUE(
        WaitUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(child)); }));
  }
}

// The window of the program, with its own user folders and the offscreen display.
class WindowSignal : public BuildCommand {
 protected:
  void SetUp() override {
    BuildCommand::SetUp();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  // Runs the program in place of a shell that records its pid, and sends it the signal once
  // `ready` holds. A program that has not ended 10 s after the signal is killed, so that the
  // test fails rather than hangs.
  platform::ProcessRun RunAndSignal(int signal, const std::function<bool()>& ready,
                                    const std::vector<std::string>& options = {}) {
    QTimer poll;
    QDeadlineTimer hang;
    pid_t program = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (signalled) {
        if (hang.hasExpired()) ::kill(program, SIGKILL);
        return;
      }
      if (!ready()) return;
      signalled = true;
      program = std::stoi(dir.Read("lib/program.pid"));
      hang.setRemainingTime(10000);
      ::kill(program, signal);
    });
    poll.start(20);
    std::vector<std::string> argv = {"/bin/sh", "-c",
                                     "echo $$ > program.pid; exec \"$0\" \"$@\" library.plb",
                                     dir.Path() + "PelorinWebBuilder"};
    argv.insert(argv.end(), options.begin(), options.end());
    return platform::RunProcess(argv, dir.Path() + "lib/", size_t{1} << 20);
  }

  // The numbers of a file, one a line.
  std::vector<pid_t> Recorded(const std::string& relative) const {
    std::istringstream lines(ReadIfThere(relative));
    std::vector<pid_t> pids;
    for (pid_t pid; lines >> pid;) pids.push_back(pid);
    return pids;
  }

  TempUserFolders user;
  bool signalled = false;
};

// With two engines side by side, each with a child of its own, a stop signal stops them all
// before the window ends, as the stop button does; the third magazine never starts, and the exit
// status is the one a shell gives the signal.
TEST_F(WindowSignal, StopsTheRunningEnginesBeforeTheWindowEnds) {
  dir.Write("PelorinWebBuilder.ini",
            "[PelorinWebBuilder]\r\nLang=English.lng\r\nPerlPath=/bin/sh\r\nEngine=engine.sh\r\n"
            "Jobs=2\r\n");
  // Each engine writes its own line and its child's in one go.
  dir.Write("engine.sh",
            "sleep 30 & echo \"$$\n$!\" >> engines.txt\n"
            "wait\n");
  // The program that clicks the button once its window is shown.
  std::filesystem::copy_file(PWB_WINDOW_RUNNING_ALL, dir.Path() + "PelorinWebBuilder",
                             std::filesystem::copy_options::overwrite_existing);
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    std::filesystem::remove(dir.Path() + "lib/engines.txt");
    signalled = false;
    platform::ProcessRun run =
        RunAndSignal(c.signal, [&] { return Recorded("lib/engines.txt").size() == 4; });
    EXPECT_TRUE(signalled);
    // The program ended itself; it was not killed by the signal.
    EXPECT_EQ(run.signal, 0) << run.log;
    EXPECT_EQ(run.exitCode, c.status) << run.log;
    // Nobody is there to read a message box: the stop is told on standard error.
    EXPECT_NE(run.log.find("stopped while building magazine \"Mag b\""), std::string::npos)
        << run.log;
    const std::vector<pid_t> pids = Recorded("lib/engines.txt");
    EXPECT_EQ(pids.size(), 4u);
    EXPECT_TRUE(WaitUntil([&] {
      return std::none_of(pids.begin(), pids.end(), [](pid_t pid) {
        return std::filesystem::exists("/proc/" + std::to_string(pid));
      });
    }));
    // What a failure left running goes with it.
    if (HasFailure())
      for (pid_t pid : pids) ::kill(pid, SIGKILL);
  }
}

// Without a run the window ends at once, as quitting does.
// Qt's own options before the library still open the window.
TEST_F(WindowSignal, EndsAnIdleWindowCleanly) {
  // The window has opened the library when it remembers it.
  const std::string recent = dir.Path() + "state/PelorinWebBuilder/recent_libraries";
  const std::vector<std::string> cases[] = {{}, {"-style", "fusion"}, {"-platform", "offscreen"}};
  for (const auto& options : cases) {
    SCOPED_TRACE(options.empty() ? std::string("no option") : options.front());
    std::filesystem::remove(recent);
    signalled = false;
    platform::ProcessRun run = RunAndSignal(
        SIGTERM, [&] { return std::filesystem::exists(recent); }, options);
    EXPECT_TRUE(signalled);
    EXPECT_EQ(run.signal, 0) << run.log;
    EXPECT_EQ(run.exitCode, 143) << run.log;
  }
}

// Ctrl+C that comes while no event loop runs (here as the first engine ends) still stops the
// build before the next magazine starts.
TEST_F(BuildCommand, CtrlCBetweenTwoRunsStartsNoFurtherMagazine) {
  dir.Write("engine.sh", std::string("printf '%s\\n' \"$4\" >> runs.txt\n") +
                             "case \"$4\" in *a.txt) kill -INT $PPID;; esac\n");
  platform::ProcessRun run = Run({"--build", "library.plb"});
  EXPECT_EQ(run.exitCode, 130) << run.log;
  EXPECT_EQ(Runs(), "article/a.txt\n");
}

// A build of what changed runs the magazines whose inputs changed since the last full build,
// and only them.
TEST_F(BuildCommand, ChangedBuildsOnlyWhatChangedSinceTheLastBuild) {
  const std::string all = "article/a.txt Default\narticle/b.txt Default\narticle/c.txt Default\n";
  const struct {
    const char* change;
    std::function<void(const TempDir&)> make;
    std::vector<std::string> more;  // arguments after the library
    std::string runs;
  } cases[] = {
      {"nothing", [](const TempDir&) {}, {}, ""},
      {"an article",
       [](const TempDir& d) { d.Write("lib/article/b.txt", "new text"); },
       {},
       "article/b.txt Default\n"},
      {"a magazine file",
       [](const TempDir& d) {
         d.Write("lib/magazine/c.pmg",
                 "Name=Mag c\r\nFile.Article=c.txt\r\n"
                 "File.Destination=c.html\r\nDescription=new\r\n");
       },
       {},
       "article/c.txt Default\n"},
      {"a page removed",
       [](const TempDir& d) { std::filesystem::remove(d.Path() + "lib/out/a.html"); },
       {},
       "article/a.txt Default\n"},
      {"another location",
       [](const TempDir&) {},
       {"--location", "Office"},
       "article/a.txt Office\narticle/b.txt Office\narticle/c.txt Office\n"},
      {"the engine script",
       [](const TempDir& d) { d.Write("engine.sh", std::string(kEngine) + "# changed\n"); },
       {},
       all},
      {"the library file",
       [](const TempDir& d) { d.Write("lib/library.plb", std::string(kLibrary) + "Note=x\r\n"); },
       {},
       all},
      {"an unreadable state",
       [](const TempDir& d) {
         for (const auto& file :
              std::filesystem::directory_iterator(d.Path() + "state/PelorinWebBuilder/builds"))
           if (file.path().extension() == ".state")
             d.Write(file.path().string().substr(d.Path().size()), "garbage");
       },
       {},
       all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    for (const char* name : {"a", "b", "c"})
      dir.Write(std::string("lib/article/") + name + ".txt", std::string("text of ") + name);
    dir.Write("engine.sh", kEngine);
    dir.Write("lib/library.plb", kLibrary);
    Magazine("c", "c.txt");
    ASSERT_EQ(Run({"--build", "library.plb"}).exitCode, 0);
    std::filesystem::remove(dir.Path() + "lib/runs.txt");
    c.make(dir);
    std::vector<std::string> arguments = {"--build", "library.plb", "--changed"};
    arguments.insert(arguments.end(), c.more.begin(), c.more.end());
    platform::ProcessRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(Runs(), c.runs);
    EXPECT_EQ(run.log.find("Nothing needed building") != std::string::npos, c.runs.empty())
        << run.log;
  }
}

// A magazine that failed is built again, though nothing changed and its old page is there.
TEST_F(BuildCommand, ChangedBuildsAFailedMagazineAgain) {
  Magazine("b", "fail.txt");
  dir.Write("lib/out/b.html", "an older page");
  EXPECT_EQ(Run({"--build", "library.plb"}).exitCode, 1);
  std::filesystem::remove(dir.Path() + "lib/runs.txt");
  EXPECT_EQ(Run({"--build", "library.plb", "--changed"}).exitCode, 1);
  EXPECT_EQ(Runs(), "article/fail.txt Default\n");
}

// Two processes that build one page take turns: the second engine starts once the first ended.
TEST_F(BuildCommand, TwoProcessesOverOneDestinationTakeTurns) {
  dir.Write("engine.sh",
            "echo start >> turns.txt; sleep 0.3; echo end >> turns.txt\n" + std::string(kEngine));
  // One engine after another, and side by side.
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    std::filesystem::remove(dir.Path() + "lib/turns.txt");
    const std::vector<std::string> arguments = {"--build", "library.plb", "--magazine",
                                                "a.pmg",   "--jobs",      jobs};
    std::vector<std::string> argv = arguments;
    argv.insert(argv.begin(), dir.Path() + "PelorinWebBuilder");
    platform::ProcessRun failure;
    std::unique_ptr<platform::RunningProcess> first =
        platform::StartProcess(argv, dir.Path() + "lib/", size_t{1} << 20, failure);
    ASSERT_TRUE(first);
    ASSERT_TRUE(WaitUntil([&] { return !ReadIfThere("lib/turns.txt").empty(); }));
    platform::ProcessRun second = Run(arguments);
    EXPECT_EQ(second.exitCode, 0) << second.log;
    EXPECT_EQ(first->Finish().exitCode, 0);
    EXPECT_EQ(ReadIfThere("lib/turns.txt"), "start\nend\nstart\nend\n");
  }
}

// The report: one JSON object per magazine in list order, to a file or to standard output, beside
// the lines for people on standard error.
TEST_F(BuildCommand, TheReportTellsEachMagazinesResultToMachines) {
  Magazine("b", "fail.txt");
  // A folder in place of a magazine file cannot be read.
  std::filesystem::remove(dir.Path() + "lib/magazine/c.pmg");
  std::filesystem::create_directory(dir.Path() + "lib/magazine/c.pmg");
  for (const char* target : {"report.jsonl", "-"}) {
    SCOPED_TRACE(target);
    // Standard error apart, so that standard output is the report's alone.
    platform::ProcessRun run = platform::RunProcess(
        {"/bin/sh", "-c", "\"$0\" --build library.plb --report \"$1\" 2>errors.txt",
         dir.Path() + "PelorinWebBuilder", target},
        dir.Path() + "lib/", size_t{1} << 20);
    EXPECT_EQ(run.exitCode, 1) << run.log;
    const std::string text = std::string(target) == "-" ? run.log : ReadIfThere("lib/report.jsonl");
    if (std::string(target) != "-") {
      EXPECT_EQ(run.log, "");
    }
    const QList<QByteArray> lines = QByteArray::fromStdString(text).split('\n');
    ASSERT_EQ(lines.size(), 4) << text;  // three objects and the end of the last line
    EXPECT_TRUE(lines[3].isEmpty());
    const struct {
      const char* magazine;
      const char* file;
      const char* status;
      QJsonValue exit;
      std::string output;
    } expected[] = {
        {"Mag a", "a.pmg", "built", 0, ""},
        {"Mag b", "b.pmg", "failed", 3, "cannot build article/fail.txt\n"},
        // Its name is its file's; why it was not built is its output.
        {"c.pmg", "c.pmg", "unreadable", QJsonValue(),
         "The magazine file could not be read, so it is left out:\n" + dir.Path() +
             "lib/magazine/c.pmg\nThis is a folder, where a file is expected.\n"
             "(I/O error 21 (a folder, not a file))\n"},
    };
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      QJsonParseError error;
      const QJsonObject line = QJsonDocument::fromJson(lines[i], &error).object();
      ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[i].toStdString();
      EXPECT_EQ(line["magazine"].toString(), expected[i].magazine);
      EXPECT_EQ(line["file"].toString(), expected[i].file);
      EXPECT_EQ(line["status"].toString(), expected[i].status);
      EXPECT_EQ(line["exit"], expected[i].exit);
      EXPECT_TRUE(line["seconds"].isDouble());
      EXPECT_EQ(line["output"].toString().toStdString(), expected[i].output);
    }
    // The lines for people stay where they were.
    EXPECT_NE(ReadIfThere("lib/errors.txt").find("Mag a (a.pmg): ok"), std::string::npos);
  }
}

// Options in any order, before or after the library, in every spelling of a value; "--" ends
// them, so that a library whose name starts with "-" can be built.
TEST_F(BuildCommand, OptionsComeInAnyOrderAndSpelling) {
  dir.Write("lib/-odd.plb", kLibrary);
  const struct {
    std::vector<std::string> arguments;
    std::string runs;
  } cases[] = {
      {{"--location", "Office", "--build", "library.plb", "--magazine", "a.pmg"},
       "article/a.txt Office\n"},
      {{"--build", "library.plb", "-j2", "--magazine=b.pmg"}, "article/b.txt Default\n"},
      {{"-j", "2", "--magazine", "c.pmg", "library.plb"}, "article/c.txt Default\n"},
      {{"--jobs=3", "--build=library.plb", "--magazine", "b.pmg", "--location=Office"},
       "article/b.txt Office\n"},
      {{"--magazine", "a.pmg", "--", "-odd.plb"}, "article/a.txt Default\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    std::filesystem::remove(dir.Path() + "lib/runs.txt");
    platform::ProcessRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(Runs(), c.runs);
  }
}

// --list prints the magazine files in list order, as --magazine takes them, and builds nothing.
TEST_F(BuildCommand, ListPrintsTheMagazineFilesForOtherTools) {
  dir.Write("lib/library.plb", std::string(kLibrary) + "File.Magazine=sub\\d.pmg\r\n");
  dir.Write("lib/magazine/sub/d.pmg",
            "Name=Mag d\r\nFile.Article=d.txt\r\nFile.Destination=d.html\r\n");
  const struct {
    std::vector<std::string> arguments;
    std::string printed;
  } cases[] = {
      {{"--list", "library.plb"}, std::string("a.pmg\nb.pmg\nc.pmg\nsub/d.pmg\n")},
      {{"--null", "--list", "library.plb"}, std::string("a.pmg\0b.pmg\0c.pmg\0sub/d.pmg\0", 28)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    platform::ProcessRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.log, c.printed);
  }
  EXPECT_EQ(Runs(), "");
  EXPECT_EQ(Run({"--build", "library.plb", "--magazine", "sub/d.pmg"}).exitCode, 0);
  EXPECT_EQ(Runs(), "article/d.txt Default\n");
}

// --watch builds what changed, then the magazine whose article changes, and ends with Ctrl+C.
TEST_F(BuildCommand, WatchRebuildsOnAChangeAndEndsWithCtrlC) {
  for (const char* name : {"a", "b", "c"})
    dir.Write(std::string("lib/article/") + name + ".txt", std::string("text of ") + name);
  const std::string all = "article/a.txt Default\narticle/b.txt Default\narticle/c.txt Default\n";
  platform::ProcessRun failure;
  std::unique_ptr<platform::RunningProcess> watching = platform::StartProcess(
      {dir.Path() + "PelorinWebBuilder", "--watch", "--build", "library.plb"}, dir.Path() + "lib/",
      size_t{1} << 20, failure);
  ASSERT_TRUE(watching);
  ASSERT_TRUE(WaitUntil([&] { return Runs() == all && !ReadIfThere("lib/program.pid").empty(); }))
      << Runs();
  const pid_t program = std::stoi(dir.Read("lib/program.pid"));
  // The watch begins just after the first build has ended: the change is made again now and
  // then, so that one made before the watch began is not waited for in vain.
  int changes = 0;
  auto change = [&] { dir.Write("lib/article/b.txt", "new text " + std::to_string(++changes)); };
  change();
  QTimer again;
  QObject::connect(&again, &QTimer::timeout, change);
  again.start(1500);
  ASSERT_TRUE(WaitUntil([&] { return Runs().size() > all.size(); }));
  again.stop();
  EXPECT_EQ(Runs().substr(all.size(), 22), "article/b.txt Default\n");
  ::kill(program, SIGINT);
  const platform::ProcessRun run = watching->Finish();
  EXPECT_EQ(run.exitCode, 130) << run.log;
  EXPECT_EQ(Runs().find("article/a.txt", all.size()), std::string::npos) << Runs();
}

// A file in a folder that is not there yet cannot be watched: the watch looks at it now and then,
// and its coming builds its magazine.
TEST_F(BuildCommand, WatchSeesAFileComeWhoseFolderWasMissing) {
  for (const char* name : {"a", "b"})
    dir.Write(std::string("lib/article/") + name + ".txt", std::string("text of ") + name);
  // Every other file is there, so that no watched folder sees the new one.
  for (const char* file : {"lib/dictionary.txt", "lib/cover.html", "lib/page.html"})
    dir.Write(file, "");
  dir.Write("lib/magazine/c.pmg",
            "Name=Mag c\r\nDir.Article=later\\\r\nFile.Article=c.txt\r\n"
            "File.Destination=c.html\r\n");
  const std::string all = "article/a.txt Default\narticle/b.txt Default\nlater/c.txt Default\n";
  std::unique_ptr<platform::RunningProcess> watching = StartWatch();
  ASSERT_TRUE(watching);
  ASSERT_TRUE(FirstRoundEnded());
  ASSERT_EQ(Runs(), all);
  const pid_t program = std::stoi(dir.Read("lib/program.pid"));
  // The file comes a moment after the wait has begun, and again now and then in case it came
  // sooner.
  const QDeadlineTimer moment(300);
  WaitUntil([&] { return moment.hasExpired(); });
  std::string text;
  auto change = [&] { dir.Write("lib/later/c.txt", text += "x"); };
  change();
  QTimer again;
  QObject::connect(&again, &QTimer::timeout, change);
  again.start(1500);
  const bool built = WaitUntil([&] { return Runs().size() > all.size(); });
  again.stop();
  ::kill(program, SIGINT);
  const platform::ProcessRun run = watching->Finish();
  ASSERT_TRUE(built) << run.log;
  EXPECT_EQ(Runs().substr(all.size(), 20), "later/c.txt Default\n");
  EXPECT_EQ(run.exitCode, 130) << run.log;
}

// A stop signal that comes while the watch waits for a change, with no engine running, ends the
// program at once with the signal's status.
TEST_F(BuildCommand, AStopSignalEndsTheWaitOfAWatch) {
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    // Every magazine builds again, so that its engine tells the program's pid anew.
    for (const char* left : {"lib/report.jsonl", "lib/program.pid", "state"})
      std::filesystem::remove_all(dir.Path() + left);
    std::unique_ptr<platform::RunningProcess> watching = StartWatch();
    ASSERT_TRUE(watching);
    ASSERT_TRUE(FirstRoundEnded());
    const pid_t program = std::stoi(dir.Read("lib/program.pid"));
    ::kill(program, c.signal);
    // Ended is a zombie until Finish reaps it; one that hangs is killed, for the test to go on.
    const bool ended = WaitUntil([&] {
      std::ifstream stat("/proc/" + std::to_string(program) + "/stat");
      std::string pid, name, state;
      return !(stat >> pid >> name >> state) || state == "Z";
    });
    if (!ended) ::kill(program, SIGKILL);
    EXPECT_TRUE(ended);
    const platform::ProcessRun run = watching->Finish();
    EXPECT_EQ(run.exitCode, c.status) << run.log;
  }
}

// The README's recipe: --list piped into GNU parallel, one shard per magazine on this machine
// as on others. The shards' records of what they built are all kept, so that nothing is left
// to build after them.
TEST_F(BuildCommand, GnuParallelSplitsTheBuildOverShards) {
  if (!std::filesystem::exists("/usr/bin/parallel")) GTEST_SKIP() << "no GNU parallel";
  const platform::ProcessRun run = platform::RunProcess(
      {"/bin/sh", "-c",
       "\"$0\" --list library.plb --null | parallel -0 --will-cite --sshlogin : -j 3 "
       "\"$0\" --build library.plb --magazine {}",
       dir.Path() + "PelorinWebBuilder"},
      dir.Path() + "lib/", size_t{1} << 20);
  EXPECT_EQ(run.exitCode, 0) << run.log;
  std::string runs = Runs();
  for (const char* line :
       {"article/a.txt Default\n", "article/b.txt Default\n", "article/c.txt Default\n"})
    EXPECT_NE(runs.find(line), std::string::npos) << line << " in " << runs;
  EXPECT_EQ(runs.size(), 3 * std::string("article/a.txt Default\n").size());
  const platform::ProcessRun changed = Run({"--build", "library.plb", "--changed"});
  EXPECT_EQ(changed.exitCode, 0) << changed.log;
  EXPECT_EQ(Runs(), runs);
}

// The program's report for `target` while standard output goes to out.jsonl and standard error
// to errors.txt; the lines of the file that it wrote, or of standard output.
class BuildCommandReport : public BuildCommand {
 protected:
  platform::ProcessRun RunReport(const std::string& target,
                                 const std::vector<std::string>& more = {}) {
    std::vector<std::string> argv = {
        "/bin/sh", "-c", "\"$0\" --build library.plb --report \"$@\" >out.jsonl 2>errors.txt",
        dir.Path() + "PelorinWebBuilder", target};
    argv.insert(argv.end(), more.begin(), more.end());
    return platform::RunProcess(argv, dir.Path() + "lib/", size_t{1} << 20);
  }
  std::vector<QJsonObject> Lines(const std::string& target) const {
    std::vector<QJsonObject> lines;
    std::istringstream text(ReadIfThere(target == "-" ? "lib/out.jsonl" : "lib/" + target));
    for (std::string line; std::getline(text, line);)
      lines.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    return lines;
  }
};

// Each line is written as its magazine is reported: standard output has it before the next
// engine runs. A file is written beside its target and takes its place whole at the end, so
// that meanwhile the previous report stays as it was.
TEST_F(BuildCommandReport, EachLineIsWrittenAsItsMagazineEnds) {
  // b's engine keeps what it finds where the report goes.
  dir.Write("engine.sh",
            std::string("case \"$4\" in *b.txt) cp \"$SEEN\" seen.txt;; esac\n") + kEngine);
  const struct {
    const char* target;
    const char* seen;       // what b's engine finds there
    const char* magazines;  // the magazines of what it finds, one a line
  } cases[] = {
      {"-", "out.jsonl", "Mag a\n"},
      {"report.jsonl", "report.jsonl", "old report\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    dir.Write("lib/report.jsonl", "{\"magazine\":\"old report\"}\n");
    setenv("SEEN", c.seen, 1);
    platform::ProcessRun run = RunReport(c.target);
    unsetenv("SEEN");
    EXPECT_EQ(run.exitCode, 0) << ReadIfThere("lib/errors.txt");
    std::string seen;
    std::istringstream text(ReadIfThere("lib/seen.txt"));
    for (std::string line; std::getline(text, line);)
      seen += QJsonDocument::fromJson(QByteArray::fromStdString(line))
                  .object()["magazine"]
                  .toString()
                  .toStdString() +
              "\n";
    EXPECT_EQ(seen, c.magazines);
    const std::vector<QJsonObject> lines = Lines(c.target);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2]["magazine"].toString(), "Mag c");
  }
}

// The report's output is what the run log keeps of a run (16 MB at most); "cut" says when the
// engine printed more.
TEST_F(BuildCommandReport, SaysWhenAnOutputWasCut) {
  dir.Write("engine.sh", std::string("case \"$4\" in\n"
                                     "  *a.txt) head -c 17000000 /dev/zero | tr '\\0' x;;\n"
                                     "  *) echo small;;\n"
                                     "esac\n") +
                             kEngine);
  platform::ProcessRun run = RunReport("report.jsonl");
  EXPECT_EQ(run.exitCode, 0) << ReadIfThere("lib/errors.txt");
  const std::vector<QJsonObject> lines = Lines("report.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["cut"], QJsonValue(true));
  EXPECT_EQ(lines[0]["output"].toString().size(), 16 << 20);
  EXPECT_EQ(lines[1]["cut"], QJsonValue(false));
  EXPECT_EQ(lines[1]["output"].toString(), "small\n");
}

// A magazine whose job is refused has the reason in its output, which standard error has too.
TEST_F(BuildCommandReport, AMagazineThatNoEngineRanForSaysWhy) {
  // A design style sheet needs a layout style sheet.
  dir.Write("lib/magazine/b.pmg",
            "Name=Mag b\r\nFile.Article=b.txt\r\nFile.Destination=b.html\r\n"
            "File.DesignCSS=design.css\r\n");
  const std::string reason = "A design CSS also needs a layout CSS.\n";
  platform::ProcessRun run = RunReport("-");
  EXPECT_EQ(run.exitCode, 1);
  const std::vector<QJsonObject> lines = Lines("-");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["status"].toString(), "failed");
  EXPECT_EQ(lines[1]["exit"], QJsonValue());
  const std::string output = lines[1]["output"].toString().toStdString();
  EXPECT_EQ(output.rfind("Magazine \"Mag b\":\n", 0), 0u) << output;
  EXPECT_NE(output.find(reason), std::string::npos) << output;
  EXPECT_NE(ReadIfThere("lib/errors.txt").find(reason), std::string::npos);
  EXPECT_EQ(lines[2]["status"].toString(), "built");
  EXPECT_EQ(lines[2]["output"].toString(), "");
}

// A stop still gives every magazine its line: the stopped one, and those it kept from starting.
TEST_F(BuildCommandReport, AStopReportsWhatNeverStarted) {
  Magazine("b", "hang.txt");
  QTimer poll;
  bool interrupted = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (interrupted || ReadIfThere("lib/child.txt").empty()) return;
    interrupted = true;
    ::kill(std::stoi(dir.Read("lib/program.pid")), SIGINT);
  });
  poll.start(20);
  platform::ProcessRun run = RunReport("-");
  EXPECT_TRUE(interrupted);
  EXPECT_EQ(run.exitCode, 130) << ReadIfThere("lib/errors.txt");
  const std::vector<QJsonObject> lines = Lines("-");
  ASSERT_EQ(lines.size(), 3u);
  const char* const statuses[] = {"built", "stopped", "stopped"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i]["status"].toString(), statuses[i]) << i;
  EXPECT_EQ(lines[2]["magazine"].toString(), "Mag c");
}

// Output that cannot be written (a full device) is a failure with a message, never a success
// that lost it; a build still builds.
TEST_F(BuildCommand, OutputIntoAFullDeviceFails) {
  const struct {
    std::vector<std::string> arguments;
    std::string said;
    bool runs;
  } cases[] = {
      {{"--help"}, "Standard output could not be written: No space left on device", false},
      {{"--version"}, "Standard output could not be written: No space left on device", false},
      {{"--list", "library.plb"},
       "Standard output could not be written: No space left on device",
       false},
      {{"--build", "library.plb", "--report", "-"},
       "The report could not be written to -; the magazines were built as the lines above "
       "say.\nNo space left on device",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    std::filesystem::remove(dir.Path() + "lib/runs.txt");
    std::vector<std::string> argv = {"/bin/sh", "-c", "\"$0\" \"$@\" >/dev/full",
                                     dir.Path() + "PelorinWebBuilder"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const platform::ProcessRun run =
        platform::RunProcess(argv, dir.Path() + "lib/", size_t{1} << 20);
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_NE(run.log.find(c.said), std::string::npos) << run.log;
    EXPECT_EQ(!Runs().empty(), c.runs);
  }
}

// The engine's own settings file shapes every page: a change of it builds every magazine again,
// and a watch sees it.
TEST_F(BuildCommand, TheEnginesSettingsFileIsAnInput) {
  dir.Write("PelorinWebBuilder.ini",
            "[PelorinWebBuilder]\r\nLang=English.lng\r\nPerlPath=/bin/sh\r\nEngine=engine.sh\r\n"
            "EngineSetting=engine.ini\r\n");
  dir.Write("engine.ini", "[Engine]\r\nLineEnd=CRLF\r\n");
  const std::string all = "article/a.txt Default\narticle/b.txt Default\narticle/c.txt Default\n";
  ASSERT_EQ(Run({"--build", "library.plb"}).exitCode, 0);
  std::filesystem::remove(dir.Path() + "lib/runs.txt");
  dir.Write("engine.ini", "[Engine]\r\nLineEnd=LF\r\n");
  EXPECT_EQ(Run({"--build", "library.plb", "--changed"}).exitCode, 0);
  EXPECT_EQ(Runs(), all);

  // The watch builds every magazine first, so that its engine tells the program's pid.
  for (const char* left : {"lib/runs.txt", "lib/program.pid", "state"})
    std::filesystem::remove_all(dir.Path() + left);
  std::unique_ptr<platform::RunningProcess> watching = StartWatch();
  ASSERT_TRUE(watching);
  ASSERT_TRUE(FirstRoundEnded());
  ASSERT_EQ(Runs(), all);
  const pid_t program = std::stoi(dir.Read("lib/program.pid"));
  int changes = 0;
  auto change = [&] { dir.Write("engine.ini", "Generator=" + std::to_string(++changes) + "\r\n"); };
  change();
  QTimer again;
  QObject::connect(&again, &QTimer::timeout, change);
  again.start(1500);
  const bool built = WaitUntil([&] { return Runs().size() >= 2 * all.size(); });
  again.stop();
  ::kill(program, SIGINT);
  const platform::ProcessRun run = watching->Finish();
  ASSERT_TRUE(built) << run.log;
  EXPECT_EQ(Runs().substr(all.size(), all.size()), all);
}

// Once the user has a copy of the engine's settings, the engine is told of it and it is the input
// in place of the shipped file; until then nothing of that changes.
TEST_F(BuildCommand, TheUsersCopyOfTheEnginesSettingsIsTheOneThatCounts) {
  TempUserFolders user;
  dir.Write("PelorinWebBuilder.ini",
            "[PelorinWebBuilder]\r\nLang=English.lng\r\nPerlPath=/bin/sh\r\nEngine=engine.sh\r\n"
            "EngineSetting=engine/engine.ini\r\n");
  dir.Write("engine/engine.ini", "[Engine]\r\nLineEnd=CRLF\r\n");
  dir.Write("engine.sh",
            "printf '%s' \"${PWB_ENGINE_SETTINGS-unset}\" > told.txt\n" + std::string(kEngine));
  const std::string all = "article/a.txt Default\narticle/b.txt Default\narticle/c.txt Default\n";
  const std::string own = user.Config() + "PelorinWebBuilder/engine.ini";
  auto changed = [&] {
    std::filesystem::remove(dir.Path() + "lib/runs.txt");
    const platform::ProcessRun run = Run({"--build", "library.plb", "--changed"});
    EXPECT_EQ(run.exitCode, 0) << run.log;
    return Runs();
  };
  ASSERT_EQ(Run({"--build", "library.plb"}).exitCode, 0);
  EXPECT_EQ(dir.Read("lib/told.txt"), "unset");
  EXPECT_EQ(changed(), "");

  user.dir.Write("config/PelorinWebBuilder/engine.ini", dir.Read("engine/engine.ini"));
  EXPECT_EQ(changed(), all);
  EXPECT_EQ(dir.Read("lib/told.txt"), own);
  dir.Write("engine/engine.ini", "[Engine]\r\nLineEnd=LF\r\n");
  EXPECT_EQ(changed(), "");
  user.dir.Write("config/PelorinWebBuilder/engine.ini", "[Engine]\r\nLineEnd=LF\r\n");
  EXPECT_EQ(changed(), all);
}

// --edit opens the file as the Edit buttons do, in EditorPath's editor or, with it empty, in the
// desktop's editor for plain text; every failure is said, and nothing is built.
TEST_F(BuildCommand, EditOpensTheFileInTheEditorAndSaysWhyNot) {
  TempUserFolders user;
  const std::string recorder =
      "#!/bin/sh\nprintf '%s' \"$*\" > \"$(dirname \"$0\")/part\"\n"
      "mv \"$(dirname \"$0\")/part\" \"$(dirname \"$0\")/record.txt\"\n";
  for (const char* editor : {"editor/ed.sh", "desktop/ed.sh"})
    std::filesystem::permissions(dir.Write(editor, recorder), std::filesystem::perms::owner_all);
  // The desktop's editor: the entry that xdg-mime names, in the user's data folder.
  std::filesystem::permissions(dir.Write("tools/xdg-mime",
                                         "#!/bin/sh\n[ \"$*\" = 'query default text/plain' ] && "
                                         "echo text.editor.desktop\n"),
                               std::filesystem::perms::owner_all);
  user.dir.Write("data/applications/text.editor.desktop",
                 "[Desktop Entry]\nType=Application\nName=Editor\nExec=\"" + dir.Path() +
                     "desktop/ed.sh\" %f\n");
  const std::string path = "PATH=" + dir.Path() + "tools:" + std::getenv("PATH");
  dir.Write("lib/my notes.txt", "notes");
  const struct {
    const char* what;
    std::string editorPath;
    std::vector<std::string> arguments;
    int exitCode;
    std::string record;  // which editor recorded what, or the message
  } cases[] = {
      {"the editor of EditorPath",
       "editor/ed.sh",
       {"--edit", "my notes.txt"},
       0,
       "editor/record.txt"},
      {"the desktop's editor", "", {"--edit=my notes.txt"}, 0, "desktop/record.txt"},
      {"a file that is not there", "editor/ed.sh", {"--edit", "gone.txt"}, 1, "gone.txt"},
      {"an editor that is not there", "editor/none.sh", {"--edit", "my notes.txt"}, 1, "none.sh"},
      {"no file named", "editor/ed.sh", {"--edit"}, 2, "--edit"},
      {"a library besides",
       "editor/ed.sh",
       {"--edit", "my notes.txt", "library.plb"},
       2,
       "library.plb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("PelorinWebBuilder.ini",
              "[PelorinWebBuilder]\r\nLang=English.lng\r\nPerlPath=/bin/sh\r\nEngine=engine.sh\r\n"
              "EditorPath=" +
                  c.editorPath + "\r\n");
    for (const char* record : {"editor/record.txt", "desktop/record.txt"})
      std::filesystem::remove(dir.Path() + record);
    std::vector<std::string> argv = c.arguments;
    argv.insert(argv.begin(), dir.Path() + "PelorinWebBuilder");
    const platform::ProcessRun run =
        platform::RunProcess(argv, dir.Path() + "lib/", size_t{1} << 20, nullptr, {path});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.log;
    if (c.exitCode == 0) {
      EXPECT_EQ(run.log, "");
      EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir.Path() + c.record); }));
      EXPECT_EQ(ReadIfThere(c.record), dir.Path() + "lib/my notes.txt");
    } else {
      EXPECT_NE(run.log.find(c.record), std::string::npos) << run.log;
    }
  }
  EXPECT_EQ(Runs(), "");
}

// The library named through ".", ".." or a linked folder is the library built before.
TEST_F(BuildCommand, EverySpellingOfTheLibraryIsOneLibrary) {
  std::filesystem::create_directory_symlink(dir.Path() + "lib", dir.Path() + "link");
  ASSERT_EQ(Run({"--build", "library.plb"}).exitCode, 0);
  std::filesystem::remove(dir.Path() + "lib/runs.txt");
  for (const std::string& library :
       {std::string("./library.plb"), std::string("../lib/library.plb"),
        dir.Path() + "link/library.plb"}) {
    SCOPED_TRACE(library);
    platform::ProcessRun run = Run({"--build", library, "--changed"});
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(Runs(), "");
  }
}

// A build under one location leaves what was built under another up to date.
TEST_F(BuildCommand, EachLocationKeepsWhatWasBuiltUnderIt) {
  dir.Write("lib/library.plb",
            std::string(kLibrary) + "Location.Office.Dir.Destination=office\\\r\n");
  dir.Write("engine.sh", "mkdir -p \"$(dirname \"$5\")\"\n" + std::string(kEngine));
  ASSERT_EQ(Run({"--build", "library.plb"}).exitCode, 0);
  ASSERT_EQ(Run({"--build", "library.plb", "--location", "Office"}).exitCode, 0);
  std::filesystem::remove(dir.Path() + "lib/runs.txt");
  for (const char* location : {"Default", "Office"}) {
    SCOPED_TRACE(location);
    platform::ProcessRun run = Run({"--build", "library.plb", "--changed", "--location", location});
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(Runs(), "");
  }
}

// A fourth magazine, last in the list, that builds the page of the first.
void AddMagazineOfPageA(const TempDir& dir) {
  dir.Write("lib/library.plb", std::string(kLibrary) + "File.Magazine=d.pmg\r\n");
  for (const char* name : {"a", "b", "c", "d"})
    dir.Write(std::string("lib/article/") + name + ".txt", std::string("text of ") + name);
  dir.Write("lib/magazine/d.pmg",
            "Name=Mag d\r\nFile.Article=d.txt\r\nFile.Destination=a.html\r\n");
}

// Two magazines that build one page: a build of what changed builds the later one after the
// earlier, so that the page ends as a full build leaves it, and then nothing is left to build.
TEST_F(BuildCommand, MagazinesOfOnePageSettle) {
  AddMagazineOfPageA(dir);
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    ASSERT_EQ(Run({"--build", "library.plb", "--jobs", jobs}).exitCode, 0);
    const struct {
      const char* change;
      std::string runs;
    } rounds[] = {
        {nullptr, ""}, {"lib/article/a.txt", "article/a.txt Default\narticle/d.txt Default\n"},
        {nullptr, ""}, {"lib/article/d.txt", "article/d.txt Default\n"},
        {nullptr, ""},
    };
    for (const auto& round : rounds) {
      SCOPED_TRACE(round.change != nullptr ? round.change : "nothing");
      if (round.change != nullptr) dir.Write(round.change, "changed");
      std::filesystem::remove(dir.Path() + "lib/runs.txt");
      platform::ProcessRun run = Run({"--build", "library.plb", "--changed", "--jobs", jobs});
      EXPECT_EQ(run.exitCode, 0) << run.log;
      EXPECT_EQ(Runs(), round.runs);
      EXPECT_EQ(dir.Read("lib/out/a.html"), "page of article/d.txt");
    }
  }
}

// A stop after the first of two magazines of one page leaves the later one to build: the page is
// the first one's until then.
TEST_F(BuildCommand, AStopBetweenMagazinesOfOnePageLeavesTheLaterToBuild) {
  AddMagazineOfPageA(dir);
  // While a file says so, which is no input of any magazine, b's engine stops the program before
  // it writes anything; b lies between the two, so the later one never starts.
  dir.Write("engine.sh",
            "case \"$4\" in *b.txt) [ -e stop ] && { kill -INT $PPID; sleep 5; exit 1; };; esac\n" +
                std::string(kEngine));
  ASSERT_EQ(Run({"--build", "library.plb"}).exitCode, 0);
  dir.Write("lib/article/a.txt", "changed");
  dir.Write("lib/article/b.txt", "changed too");
  dir.Write("lib/stop", "");
  std::filesystem::remove(dir.Path() + "lib/runs.txt");
  EXPECT_EQ(Run({"--build", "library.plb", "--changed"}).exitCode, 130);
  EXPECT_EQ(Runs(), "article/a.txt Default\n");
  EXPECT_EQ(dir.Read("lib/out/a.html"), "page of article/a.txt");
  std::filesystem::remove(dir.Path() + "lib/stop");
  std::filesystem::remove(dir.Path() + "lib/runs.txt");
  platform::ProcessRun run = Run({"--build", "library.plb", "--changed"});
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(Runs(), "article/b.txt Default\narticle/d.txt Default\n");
  EXPECT_EQ(dir.Read("lib/out/a.html"), "page of article/d.txt");
}

// Two builds at once: the one that saves last keeps the record of a page that the other built
// after it, from inputs that changed meanwhile, so that nothing is left to build after both.
TEST_F(BuildCommand, TwoBuildsAtOnceLeaveNothingToBuild) {
  dir.Write("engine.sh", "echo \"$4\" >> turns.txt; sleep 0.3\n" + std::string(kEngine));
  const std::vector<std::string> all = {dir.Path() + "PelorinWebBuilder", "--build", "library.plb"};
  platform::ProcessRun failure;
  std::unique_ptr<platform::RunningProcess> first =
      platform::StartProcess(all, dir.Path() + "lib/", size_t{1} << 20, failure);
  ASSERT_TRUE(first);
  ASSERT_TRUE(WaitUntil([&] { return !ReadIfThere("lib/turns.txt").empty(); }));
  dir.Write("lib/article/a.txt", "written while the first build runs");
  // Builds a after the first did, from the new article, and ends before it.
  platform::ProcessRun second = Run({"--build", "library.plb", "--magazine", "a.pmg"});
  EXPECT_EQ(second.exitCode, 0) << second.log;
  EXPECT_EQ(first->Finish().exitCode, 0);
  std::filesystem::remove(dir.Path() + "lib/runs.txt");
  platform::ProcessRun changed = Run({"--build", "library.plb", "--changed"});
  EXPECT_EQ(changed.exitCode, 0) << changed.log;
  EXPECT_EQ(Runs(), "");
}

// A magazine that the library no longer lists leaves the state; a build of some magazines keeps
// the records of the others.
TEST_F(BuildCommand, TheStateForgetsMagazinesNoLongerListed) {
  ASSERT_EQ(Run({"--build", "library.plb"}).exitCode, 0);
  ASSERT_EQ(Run({"--build", "library.plb", "--magazine", "a.pmg"}).exitCode, 0);
  auto state = [&] {
    for (const auto& file :
         std::filesystem::directory_iterator(dir.Path() + "state/PelorinWebBuilder/builds"))
      if (file.path().extension() == ".state") return ReadBytes(file.path().string());
    return std::string();
  };
  EXPECT_NE(state().find("/c.pmg\n"), std::string::npos);
  std::filesystem::remove(dir.Path() + "lib/runs.txt");
  EXPECT_EQ(Run({"--build", "library.plb", "--changed"}).exitCode, 0);
  EXPECT_EQ(Runs(), "");
  std::string library = kLibrary;
  library.erase(library.find("File.Magazine=c.pmg\r\n"));
  dir.Write("lib/library.plb", library);
  ASSERT_EQ(Run({"--build", "library.plb", "--magazine", "a.pmg"}).exitCode, 0);
  EXPECT_EQ(state().find("/c.pmg\n"), std::string::npos);
  EXPECT_NE(state().find("/b.pmg\n"), std::string::npos);
}

// An error that nothing caught on its way ends the command with a message and status 2, never
// an abort; here the working folder is gone, so no relative path can be made absolute.
TEST_F(BuildCommand, AnErrorNothingCaughtEndsWithAMessage) {
  const platform::ProcessRun run =
      platform::RunProcess({"/bin/sh", "-c",
                            "mkdir gone && cd gone && rmdir ../gone && "
                            "exec \"$0\" --build library.plb",
                            dir.Path() + "PelorinWebBuilder"},
                           dir.Path() + "lib/", size_t{1} << 20);
  EXPECT_EQ(run.signal, 0) << run.log;
  EXPECT_EQ(run.exitCode, 2) << run.log;
  EXPECT_NE(run.log.find("unexpected error"), std::string::npos) << run.log;
  EXPECT_EQ(Runs(), "");
}

// The language file turns into a folder while the engines run, so that every message raises:
// the engine still running and its child are stopped, what was built stays recorded, and the
// error itself is said in the system's words.
TEST_F(BuildCommand, AnErrorDuringARunStopsTheEnginesAndKeepsWhatWasBuilt) {
  Magazine("b", "hang.txt");
  dir.Write("engine.sh", std::string("case \"$4\" in *a.txt) while [ ! -s child.txt ]; do "
                                     "sleep 0.05; done; mv ../English.lng ../English.away; "
                                     "mkdir ../English.lng;; esac\n") +
                             kEngine);
  const platform::ProcessRun run = Run({"--build", "library.plb", "--jobs", "3"});
  const pid_t child = std::stoi("0" + ReadIfThere("lib/child.txt"));
  EXPECT_EQ(run.signal, 0) << run.log;
  EXPECT_EQ(run.exitCode, 2) << run.log;
  EXPECT_NE(run.log.find("English.lng"), std::string::npos) << run.log;
  const bool stopped =
      WaitUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(child)); });
  EXPECT_TRUE(stopped);
  if (!stopped) ::kill(child, SIGKILL);
  // a was built and recorded before the error: a build of what changed leaves it out.
  std::filesystem::remove(dir.Path() + "English.lng");
  std::filesystem::rename(dir.Path() + "English.away", dir.Path() + "English.lng");
  Magazine("b", "b.txt");
  std::filesystem::remove(dir.Path() + "lib/runs.txt");
  EXPECT_EQ(Run({"--build", "library.plb", "--changed"}).exitCode, 0);
  EXPECT_EQ(Runs().find("article/a.txt"), std::string::npos) << Runs();
}

// --build or --list anywhere asks for the command line, the library first too; the window form
// (Qt's options included) without a display says so and ends with status 2.
TEST_F(BuildCommand, TheCommandLineIsChosenByItsOptionsAnywhere) {
  NoDisplay noDisplay;
  const std::string all = "article/a.txt Default\narticle/b.txt Default\narticle/c.txt Default\n";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string said;
    std::string runs;
  } cases[] = {
      {{"library.plb", "--build", "--jobs", "2"}, 0, "Mag c (c.pmg): ok", all},
      {{"library.plb", "--magazine", "b.pmg"}, 0, "Mag b (b.pmg): ok", "article/b.txt Default\n"},
      {{"library.plb", "--list"}, 0, "a.pmg\nb.pmg\nc.pmg\n", ""},
      {{"library.plb", "--build"}, 0, "Mag a (a.pmg): ok", all},
      {{"library.plb"}, 2, "The window cannot open", ""},
      {{"-session", "restored", "library.plb"}, 2, "The window cannot open", ""},
  };
  // Two jobs end in either order.
  const auto sorted = [](const std::string& lines) {
    std::vector<std::string> each;
    std::istringstream text(lines);
    for (std::string line; std::getline(text, line);) each.push_back(line);
    std::sort(each.begin(), each.end());
    return each;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    std::filesystem::remove(dir.Path() + "lib/runs.txt");
    const platform::ProcessRun run = Run(c.arguments);
    EXPECT_EQ(run.signal, 0) << run.log;
    EXPECT_EQ(run.exitCode, c.status) << run.log;
    EXPECT_NE(run.log.find(c.said), std::string::npos) << run.log;
    EXPECT_EQ(sorted(Runs()), sorted(c.runs));
  }
}

// A file that is no library reads as one without magazines: a job with a wrong path fails, and
// says why, rather than build nothing and succeed.
TEST_F(BuildCommand, ALibraryOfNoMagazinesFails) {
  std::string noise(4096, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  const struct {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"magazine/a.pmg", ""},  // a magazine, as it is
      {"noise.plb", noise},
      {"empty.plb", ""},
      {"bare.plb", "Name=Bare\r\nDir.Magazine=magazine\\\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    if (std::string(c.file).ends_with(".plb")) dir.Write(std::string("lib/") + c.file, c.bytes);
    for (const char* command : {"--build", "--list"}) {
      SCOPED_TRACE(command);
      const platform::ProcessRun run = Run({command, c.file});
      EXPECT_EQ(run.exitCode, 1) << run.log;
      EXPECT_NE(run.log.find("lists no magazine"), std::string::npos) << run.log;
      EXPECT_NE(run.log.find(c.file), std::string::npos) << run.log;
    }
  }
  EXPECT_EQ(Runs(), "");
}

// Each mistake is said as what it is, and nothing runs that the message says would not.
TEST_F(BuildCommand, MessagesSayWhatIsWrong) {
  std::filesystem::create_symlink("loop.plb", dir.Path() + "lib/loop.plb");
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string said;
    std::string unsaid;
  } cases[] = {
      {{"--build", "library.plb", "--report"}, 2, "The option --report needs a value", "--jobs"},
      {{"--location"}, 2, "The option --location needs a value", "--jobs"},
      {{"--build", "library.plb", "--jobs", "65"}, 2, "--jobs 65: ", "runs 64"},
      {{"--build", "library.plb", "-j1000"}, 2, "--jobs 1000: ", "runs 64"},
      {{"--build", "magazine"}, 2, "This is a folder", "no such file"},
      {{"--build", "loop.plb"}, 2, "loop of symbolic links", "no such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const platform::ProcessRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, c.status) << run.log;
    EXPECT_NE(run.log.find(c.said), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find(c.unsaid), std::string::npos) << run.log;
  }
  EXPECT_EQ(Runs(), "");
}

// A magazine file that the library lists and that is not there is said and never run; the others
// build as before.
TEST_F(BuildCommand, AMissingMagazineFileIsSaidAndNotRun) {
  std::filesystem::remove(dir.Path() + "lib/magazine/b.pmg");
  const platform::ProcessRun run = Run({"--build", "library.plb", "--report", "report.jsonl"});
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_EQ(Runs(), "article/a.txt Default\narticle/c.txt Default\n");
  EXPECT_NE(run.log.find("magazine/b.pmg\nThere is no such file"), std::string::npos) << run.log;
  EXPECT_NE(ReadIfThere("lib/report.jsonl").find("\"status\":\"unreadable\""), std::string::npos);
}

// The shard K/N builds the magazines at places K, K + N, ... of the list, counted from 1; one
// that holds none builds nothing and succeeds. With --magazine it builds those of both.
TEST_F(BuildCommand, AShardBuildsItsPlacesOfTheList) {
  const struct {
    std::vector<std::string> more;
    int status;
    std::string runs;
  } cases[] = {
      {{"--shard", "1/5"}, 0, "article/a.txt Default\n"},
      {{"--shard", "3/5"}, 0, "article/c.txt Default\n"},
      {{"--shard", "4/5"}, 0, ""},
      {{"--shard", "5/5"}, 0, ""},
      {{"--shard", "1/2"}, 0, "article/a.txt Default\narticle/c.txt Default\n"},
      {{"--shard=2/2"}, 0, "article/b.txt Default\n"},
      {{"--shard", "1/1"},
       0,
       "article/a.txt Default\narticle/b.txt Default\narticle/c.txt Default\n"},
      {{"--shard", "1/2", "--magazine", "c.pmg", "--magazine", "b.pmg"},
       0,
       "article/c.txt Default\n"},
      {{"--shard", "2/2", "--magazine", "c.pmg"}, 0, ""},
      {{"--shard", "0/5"}, 2, ""},
      {{"--shard", "6/5"}, 2, ""},
      {{"--shard", "1/0"}, 2, ""},
      {{"--shard", "2"}, 2, ""},
      {{"--shard", "1/2/3"}, 2, ""},
      {{"--shard", "a/b"}, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.more[0] + " " + c.more.back());
    std::filesystem::remove(dir.Path() + "lib/runs.txt");
    std::vector<std::string> arguments = {"--build", "library.plb"};
    arguments.insert(arguments.end(), c.more.begin(), c.more.end());
    const platform::ProcessRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, c.status) << run.log;
    EXPECT_EQ(Runs(), c.runs);
    EXPECT_EQ(run.log.find("give the shard as K/N") != std::string::npos, c.status == 2) << run.log;
  }
}

// Past the system's limit of watches (lowered in a user namespace of the test's own) the watch
// says so once, in a line of its own, and still sees a change; Qt's warning for every path at
// every round stays out.
TEST_F(BuildCommand, AWatchPastTheLimitOfWatchesSaysSoOnce) {
  for (const char* name : {"a", "b", "c"})
    dir.Write(std::string("lib/article/") + name + ".txt", std::string("text of ") + name);
  const platform::ProcessRun probe = platform::RunProcess(
      {"/usr/bin/unshare", "-Ur", "sh", "-c", "echo 2 > /proc/sys/user/max_inotify_watches"}, "");
  if (probe.exitCode != 0) GTEST_SKIP() << "no user namespace of our own: " << probe.log;
  platform::ProcessRun failure;
  std::unique_ptr<platform::RunningProcess> watching = platform::StartProcess(
      {"/usr/bin/unshare", "-Ur", "sh", "-c",
       "echo 2 > /proc/sys/user/max_inotify_watches && exec \"$0\" --watch --report "
       "report.jsonl library.plb",
       dir.Path() + "PelorinWebBuilder"},
      dir.Path() + "lib/", size_t{1} << 20, failure);
  ASSERT_TRUE(watching);
  ASSERT_TRUE(FirstRoundEnded());
  const pid_t program = std::stoi(dir.Read("lib/program.pid"));
  // Two rounds more, each seen by looking, since nothing can be watched. A change made before a
  // wait began is not seen by it: it is made again now and then.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove(dir.Path() + "lib/report.jsonl");
    int changes = 0;
    auto change = [&] { dir.Write("lib/article/b.txt", "new text " + std::to_string(++changes)); };
    change();
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, change);
    again.start(1500);
    EXPECT_TRUE(WaitUntil([&] { return !ReadIfThere("lib/report.jsonl").empty(); }));
  }
  ::kill(program, SIGINT);
  const platform::ProcessRun run = watching->Finish();
  EXPECT_EQ(run.exitCode, 130) << run.log;
  EXPECT_EQ(run.log.find("inotify_add_watch"), std::string::npos) << run.log;
  const size_t said = run.log.find("cannot be watched");
  EXPECT_NE(said, std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("cannot be watched", said + 1), std::string::npos) << run.log;
}

// The names of a library's documents, in one spelling.
struct LibraryNames {
  std::string magazineFolder, articleFolder, dictionary, magazineFile, magazine, article, location;
};

// A library of one magazine, in the bytes of the names given, with a CodePage line or none.
std::string LibraryText(const LibraryNames& names, const std::string& codePageLine) {
  return "Name=" + names.magazine + "\r\n" + codePageLine + "Dir.Magazine=" + names.magazineFolder +
         "\\\r\nDefault.Dir.Article=" + names.articleFolder +
         "\\\r\nDefault.Dir.Destination=out\\\r\nDefault.File.Dictionary=" + names.dictionary +
         "\r\nDefault.File.Cover=cover.html\r\nDefault.File.Page=page.html\r\nLocation=" +
         names.location + "\r\nFile.Magazine=" + names.magazineFile + ".pmg\r\n";
}

// Whether the bytes are UTF-8 throughout, as a terminal of the desktop reads them.
bool IsUtf8(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toUtf8() ==
         QByteArray::fromStdString(bytes);
}

// A library of UTF-8 (named so, or found from its bytes) and one of CP932, side by side under one
// program whose code page is CP932, in the English and the Japanese language file (which is
// CP932). The engine is handed every path as the file system spells it, in UTF-8, and the
// location name, a text that it writes into its pages, in the bytes of the library's code page;
// what the program says is UTF-8 with every name as it is written, the language file's texts too.
TEST_F(BuildCommand, EachLibraryHandsTheEngineTheBytesOfItsOwnCodePage) {
  TempUserFolders user;
  dir.Write("Japanese.lng", ReadBytes(std::string(PWB_APPDIR) + "/Japanese.lng"));
  // Every argument a line, byte for byte.
  dir.Write("engine.sh",
            "printf '%s\\n' \"$@\" > args.txt\n"
            "mkdir -p \"$(dirname \"$5\")\" && printf 'page' > \"$5\"\n");
  const LibraryNames utf8 = {"雑誌",      "記事",          "辞書.txt", "café ☃ 号",
                             "Café ☃ 号", "café ☃ 号.txt", "Café ☃ 号"};
  // The same in CP932, where the second byte of 表 and of ソ is "\".
  const LibraryNames cp932Shown = {"雑誌", "記事", "辞書.txt", "表", "春号", "表ソ.txt", "事務所"};
  const LibraryNames cp932 = {
      "\x8e\x47\x8e\x8f", "\x8b\x4c\x8e\x96",     "\x8e\xab\x8f\x91.txt",    "\x95\x5c",
      "\x8f\x74\x8d\x86", "\x95\x5c\x83\x5c.txt", "\x8e\x96\x96\xb1\x8f\x8a"};
  const struct {
    const char* what;
    std::string folder;  // the library's, below lib/, as the file system spells it
    const char* codePageLine;
    const LibraryNames& stored;  // the names in the library's bytes
    const LibraryNames& shown;   // in UTF-8
    std::string otherLocation;   // one that the library lacks, as the option gives it
  } libraries[] = {
      {"CodePage=UTF-8", "Café ☃ 号", "CodePage=UTF-8\r\n", utf8, utf8, "Café ☃ 号 Annex"},
      {"UTF-8 from its bytes", "☃ found", "", utf8, utf8, "Café ☃ 号 Annex"},
      {"CP932", "図書", "", cp932, cp932Shown, "倉庫"},
  };
  const struct {
    const char* file;
    const char* ok;       // what follows a built magazine's name and file
    const char* missing;  // what comes before the location that the library lacks
  } languages[] = {
      {"English.lng", "): ok, ", "The library has no location "},
      {"Japanese.lng", "): 成功、", "ライブラリにロケーション "},
  };
  for (const auto& language : languages) {
    dir.Write("PelorinWebBuilder.ini", std::string("[PelorinWebBuilder]\r\nLang=") + language.file +
                                           "\r\nPerlPath=/bin/sh\r\nEngine=engine.sh\r\n");
    for (const auto& library : libraries) {
      SCOPED_TRACE(std::string(language.file) + ", " + library.what);
      const LibraryNames& shown = library.shown;
      const std::string folder = "lib/" + library.folder + "/";
      std::filesystem::remove_all(dir.Path() + folder);
      const LibraryNames& stored = library.stored;
      dir.Write(folder + library.folder + ".plb", LibraryText(stored, library.codePageLine));
      dir.Write(folder + shown.magazineFolder + "/" + shown.magazineFile + ".pmg",
                "Name=" + stored.magazine + "\r\nFile.Article=" + stored.article +
                    "\r\nFile.Destination=" + stored.magazineFile + ".html\r\n");
      // Standard error apart, so that standard output is the report's alone.
      const auto run = [&](const std::string& location) {
        return platform::RunProcess(
            {"/bin/sh", "-c", "\"$0\" \"$@\" 2>errors.txt", dir.Path() + "PelorinWebBuilder",
             "--build", library.folder + "/" + library.folder + ".plb", "--location", location,
             "--report", "-"},
            dir.Path() + "lib/", size_t{1} << 20);
      };

      // The location as the user types it, in another case.
      std::string typed = shown.location;
      if (typed[0] == 'C') typed[0] = 'c';
      const platform::ProcessRun built = run(typed);
      const std::string errors = ReadIfThere("lib/errors.txt");
      EXPECT_EQ(built.exitCode, 0) << built.log << errors;
      EXPECT_EQ(ReadIfThere(folder + "args.txt"), shown.dictionary + "\ncover.html\npage.html\n" +
                                                      shown.articleFolder + "/" + shown.article +
                                                      "\nout/" + shown.magazineFile + ".html\n" +
                                                      stored.location + "\n\n\n");
      EXPECT_TRUE(
          std::filesystem::exists(dir.Path() + folder + "out/" + shown.magazineFile + ".html"));
      EXPECT_TRUE(IsUtf8(errors)) << errors;
      const std::string line = shown.magazine + " (" + shown.magazineFile + ".pmg" + language.ok;
      EXPECT_EQ(errors.rfind(line, 0), 0u) << errors;
      const QJsonObject report =
          QJsonDocument::fromJson(QByteArray::fromStdString(built.log)).object();
      EXPECT_EQ(report["magazine"].toString().toStdString(), shown.magazine) << built.log;
      EXPECT_EQ(report["file"].toString().toStdString(), shown.magazineFile + ".pmg");

      std::filesystem::remove(dir.Path() + folder + "args.txt");
      EXPECT_EQ(run(library.otherLocation).exitCode, 2);
      const std::string refused = ReadIfThere("lib/errors.txt");
      EXPECT_TRUE(IsUtf8(refused)) << refused;
      EXPECT_EQ(refused.rfind(language.missing + library.otherLocation, 0), 0u) << refused;
      EXPECT_FALSE(std::filesystem::exists(dir.Path() + folder + "args.txt"));
    }
  }
}

}  // namespace
