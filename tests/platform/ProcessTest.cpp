#include "platform/Process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "platform/FileLock.h"

namespace {

platform::ProcessRun RunShell(const std::string& script, const std::string& workingDir = "") {
  return platform::RunProcess({"/bin/sh", "-c", script}, workingDir);
}

// How a shell script's run ends: its exit code, the signal that ended it, and what it printed.
struct EndCase {
  const char* name;
  const char* script;
  int exitCode;
  int signal;
  bool printed;
  std::string output;
  bool cut;
};

// The case by its name, in the test's output.
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

const EndCase kEndCases[] = {
    {"OutputAndErrorShareOnePipeAndInputIsEmpty", "echo out; cat; echo err >&2; exit 3", 3, 0, true,
     "out\nerr\n", false},
    {"SilentProcessPrintsNothing", "exit 0", 0, 0, false, "", false},
    {"ProcessEndedBySignalIsNoSuccess", "kill -9 $$", 128 + SIGKILL, SIGKILL, false, "", false},
    {"CrashIsTheSignal", "echo before; kill -SEGV $$", 128 + SIGSEGV, SIGSEGV, true, "before\n",
     false},
    {"OutputOfTheKeptLengthIsWhole", "head -c 4095 /dev/zero | tr '\\0' x", 0, 0, true,
     std::string(4095, 'x'), false},
    {"LongerOutputIsCut", "head -c 5000 /dev/zero | tr '\\0' x", 0, 0, true, std::string(4095, 'x'),
     true},
    {"OutputEndsAtAZeroByte", "printf 'ab\\000cd'", 0, 0, true, "ab", true},
};

class ProcessEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(ProcessEndTest, RunEndsWithTheExitCodeAndTheOutput) {
  const EndCase& c = GetParam();
  platform::ProcessRun run = RunShell(c.script);
  EXPECT_EQ(run.outcome, platform::ProcessRun::Outcome::Ended);
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(run.signal, c.signal);
  EXPECT_EQ(run.printed, c.printed);
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(run.cut, c.cut);
}

INSTANTIATE_TEST_SUITE_P(ProcessTest, ProcessEndTest, testing::ValuesIn(kEndCases),
                         [](const testing::TestParamInfo<EndCase>& test) {
                           return std::string(test.param.name);
                         });

TEST(ProcessTest, ArgumentsAreNotReparsed) {
  TempDir folder;
  platform::ProcessRun run = platform::RunProcess(
      {"/bin/sh", "-c", "printf '[%s]' \"$@\"; pwd -P", "zero", "a b", "\"c\"", "$(d)", ""},
      folder.Path());
  EXPECT_EQ(run.output,
            "[a b][\"c\"][$(d)][]" + std::filesystem::canonical(folder.Path()).string() + "\n");
}

// Entries given reach the child as data, in place of this program's of the same name; the rest
// of this program's environment stays, and this program's own is left alone.
TEST(ProcessTest, EnvironmentEntriesAreAddedToTheChildsOnly) {
  setenv("PWB_TEST_KEPT", "kept", 1);
  setenv("PWB_TEST_REPLACED", "old", 1);
  setenv("PWB_TEST_REPLACED_LONGER", "longer", 1);
  platform::ProcessRun run = platform::RunProcess(
      {"/bin/sh", "-c",
       "printf '[%s]' \"$PWB_TEST_KEPT\" \"$PWB_TEST_REPLACED\" \"$PWB_TEST_REPLACED_LONGER\" "
       "\"$PWB_TEST_NEW\""},
      "", 0, nullptr, {"PWB_TEST_REPLACED=new", "PWB_TEST_NEW=$(x) a=b;\"c\""});
  EXPECT_EQ(run.output, "[kept][new][longer][$(x) a=b;\"c\"]");
  EXPECT_STREQ(getenv("PWB_TEST_REPLACED"), "old");
  EXPECT_EQ(getenv("PWB_TEST_NEW"), nullptr);
  for (const char* entry : {"NO_VALUE", "=value"}) {
    platform::ProcessRun failure;
    EXPECT_EQ(platform::StartProcess({"/bin/true"}, "", 0, failure, nullptr, {entry}), nullptr)
        << entry;
    EXPECT_EQ(failure.errorCode, EINVAL) << entry;
  }
  for (const char* name : {"PWB_TEST_KEPT", "PWB_TEST_REPLACED", "PWB_TEST_REPLACED_LONGER"})
    unsetenv(name);
}

TEST(ProcessTest, FailuresToStartGiveTheSystemsErrorCode) {
  TempDir folder;
  EXPECT_EQ(platform::RunProcess({folder.Path() + "missing"}, "").errorCode, ENOENT);
  EXPECT_EQ(RunShell("exit 0", folder.Path() + "missing/").errorCode, ENOENT);
  std::string plain = folder.Write("plain.txt", "not a program");
  platform::ProcessRun run = platform::RunProcess({plain}, "");
  EXPECT_EQ(run.outcome, platform::ProcessRun::Outcome::NotStarted);
  EXPECT_EQ(run.errorCode, EACCES);
}

// A background process that inherited the pipe must not hold the run up after the child ended.
TEST(ProcessTest, RunEndsWithTheChildEvenWhenADescendantKeepsThePipe) {
  TempDir folder;
  platform::ProcessRun run =
      RunShell("sleep 60 & echo $! > descendant; echo started", folder.Path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "started\n");
  pid_t descendant = std::stoi(folder.Read("descendant"));
  EXPECT_EQ(kill(descendant, SIGKILL), 0);
}

// The child waits for a byte that only a timer of the waiting program sends.
TEST(ProcessTest, EventsAreDispatchedDuringTheWait) {
  TempDir folder;
  std::string fifo = folder.Path() + "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  QTimer sender;
  QObject::connect(&sender, &QTimer::timeout, [&] {
    int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;  // the child has not opened it yet
    EXPECT_EQ(write(fd, "x", 1), 1);
    close(fd);
    sender.stop();
  });
  sender.start(10);
  platform::ProcessRun run = RunShell("head -c 1 fifo", folder.Path());
  EXPECT_EQ(run.output, "x");
}

// The program is found as a shell finds a command, by this program and never in the working
// folder of the child: a bare name through the absolute folders of PATH, a relative path against
// the current folder.
class FindProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* path = getenv("PATH")) savedPath_ = path;
    folder.Write("bin/tool", "#!/bin/sh\necho planted\n");
    std::filesystem::permissions(folder.Path() + "bin/tool", std::filesystem::perms::owner_all);
  }
  void TearDown() override {
    if (savedPath_)
      setenv("PATH", savedPath_->c_str(), 1);
    else
      unsetenv("PATH");
  }

  TempDir folder;

 private:
  std::optional<std::string> savedPath_;
};

TEST_F(FindProgramTest, BareNameComesFromTheAbsoluteFoldersOfPath) {
  const std::string bin = folder.Path() + "bin";
  const struct {
    std::string path;
    std::string found;
  } cases[] = {
      {bin, bin + "/tool"},
      {"/nonexistent:" + bin + "/", bin + "/tool"},
      {"/nonexistent", ""},
      // Relative folders are skipped, even when they would name the planted program.
      {".:bin::" + std::string("bin/"), ""},
  };
  ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  for (const auto& c : cases) {
    setenv("PATH", c.path.c_str(), 1);
    EXPECT_EQ(platform::FindProgram("tool"), c.found) << c.path;
  }
  ASSERT_EQ(chdir("/"), 0);
}

TEST_F(FindProgramTest, PathWithAFolderIsTakenAgainstTheCurrentFolder) {
  EXPECT_EQ(platform::FindProgram("/bin/sh"), "/bin/sh");
  ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  const std::string current = std::filesystem::current_path().string();
  EXPECT_EQ(platform::FindProgram("bin/tool"), current + "/bin/tool");
  ASSERT_EQ(chdir("/"), 0);
}

TEST_F(FindProgramTest, WorkingFolderNeverSuppliesTheProgram) {
  setenv("PATH", ".:", 1);
  for (const char* program : {"tool", "bin/tool"}) {
    platform::ProcessRun run = platform::RunProcess({program}, folder.Path());
    EXPECT_EQ(run.outcome, platform::ProcessRun::Outcome::NotStarted) << program;
    EXPECT_EQ(run.errorCode, ENOENT) << program;
    EXPECT_EQ(platform::StartDetached({program}), ENOENT) << program;
  }
}

TEST(ProcessTest, DetachedProgramRunsInItsOwnSessionAndIsReaped) {
  TempDir folder;
  std::string record = folder.Path() + "session";
  ASSERT_EQ(platform::StartDetached({"/bin/sh", "-c",
                                     "echo $$ $(cut -d' ' -f6 /proc/$$/stat) > \"$0.part\" && "
                                     "mv \"$0.part\" \"$0\"",
                                     record}),
            0);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(record); }));
  pid_t pid = 0;
  pid_t session = 0;
  std::ifstream(record) >> pid >> session;
  EXPECT_NE(session, getsid(0));
  EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }))
      << "left a zombie";
}

// The run's whole output goes to its log up to the length asked for, in a buffer no larger than
// that (or than the message's head); the head and the count of every byte stay as they were.
TEST(ProcessTest, LogKeepsTheOutputUpToItsLength) {
  const struct {
    size_t logBytes;
    size_t logged;
  } cases[] = {{0, 0}, {10, 10}, {3000000, 3000000}, {size_t{16} << 20, 5000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logBytes);
    platform::ProcessRun run = platform::RunProcess(
        {"/bin/sh", "-c", "head -c 5000000 /dev/zero | tr '\\0' x; exit 1"}, "", c.logBytes);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.printedBytes, 5000000u);
    EXPECT_EQ(run.log, std::string(c.logged, 'x'));
    EXPECT_LE(run.log.capacity(), std::max(c.logBytes, platform::kKeptOutputBytes));
    EXPECT_EQ(run.output, std::string(4095, 'x'));
    EXPECT_TRUE(run.cut);
    EXPECT_FALSE(run.stopped);
  }
  // Zero bytes end the message's head, not the log.
  platform::ProcessRun run = platform::RunProcess({"/bin/sh", "-c", "printf 'ab\\000cd'"}, "", 100);
  EXPECT_EQ(run.output, "ab");
  EXPECT_EQ(run.log, std::string("ab\0cd", 5));
}

// Whether a process is gone: neither running nor left as a zombie.
bool Gone(pid_t pid) { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }

// Whether a process runs still: there, and no zombie.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name = line.rfind(')');
  return name != std::string::npos && line.size() > name + 2 && line[name + 2] != 'Z';
}

// A stop ends the engine and everything it started: one that leaves on SIGTERM at once (its
// group gets the SIGTERM too, not only the engine), one that ignores SIGTERM (it and its child)
// after the grace, by SIGKILL. A group member that let go of the pipe and ignores SIGTERM is
// killed as the run ends; a descendant that left the group is out of reach, and the pipe it
// keeps holds the run only up to the kill. The wait dispatches events throughout, and nothing of
// the group is left, not even a zombie.
TEST(ProcessTest, StopEndsTheProcessAndItsGroup) {
  // Each child ends by itself after 30 s, so that a stop that fails cannot hang the test, and a
  // child left behind outlives the 20 s that the check for it waits.
  const struct {
    const char* name;
    const char* script;
    bool killed;
    bool childLeftTheGroup;
  } cases[] = {
      {"leaves on SIGTERM",
       "sh -c 'trap \"touch termed; exit 0\" TERM; i=0; "
       "while [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done' & echo $! > child; wait",
       false, false},
      {"ignores SIGTERM",
       "trap '' TERM; sleep 30 & echo $! > child; i=0; "
       "while [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done",
       true, false},
      {"member let go of the pipe",
       "(trap '' TERM; exec sleep 30) >/dev/null 2>&1 & echo $! > child; wait", false, false},
      {"descendant left the group", "setsid sleep 30 & echo $! > child; wait", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    platform::ClearStop();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      ++ticks;
      if (ticks == 4) platform::RequestStop();
    });
    ticker.start(50);
    QElapsedTimer clock;
    clock.start();
    platform::ProcessRun run = RunShell(c.script, folder.Path());
    const qint64 elapsed = clock.elapsed();
    ticker.stop();
    EXPECT_TRUE(run.stopped);
    EXPECT_TRUE(platform::StopRequested());
    EXPECT_EQ(run.signal, c.killed ? SIGKILL : SIGTERM);
    // SIGKILL comes only after the grace, and the wait went on handling events meanwhile.
    if (c.killed) {
      EXPECT_GE(elapsed, platform::kStopGraceMs);
      EXPECT_GE(ticks, platform::kStopGraceMs / 50 / 2);
    }
    // The child of the first traps SIGTERM: only a stop sent to the whole group reaches it.
    if (&c == &cases[0]) {
      EXPECT_TRUE(std::filesystem::exists(folder.Path() + "termed")) << "the group got no SIGTERM";
    }
    const pid_t child = std::stoi(folder.Read("child"));
    if (c.childLeftTheGroup) {
      EXPECT_TRUE(Running(child)) << "the run waited for a descendant out of its group";
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    } else {
      EXPECT_TRUE(WaitUntil([&] { return Gone(child); })) << "the engine's child is left";
    }
  }
  platform::ClearStop();
  EXPECT_FALSE(platform::StopRequested());
}

// A stop reaches only the runs in progress: the next one runs to its end.
TEST(ProcessTest, StopReachesOnlyTheRunsInProgress) {
  platform::RequestStop();
  platform::ProcessRun run = RunShell("echo done");
  EXPECT_FALSE(run.stopped);
  EXPECT_EQ(run.output, "done\n");
  platform::ClearStop();
}

// The code is what tells the user why: missing, not runnable, or not a program at all.
TEST(ProcessTest, DetachedStartThatFailsGivesTheErrorCode) {
  TempDir folder;
  const std::string plain = folder.Path() + "plain";
  const std::string garbage = folder.Path() + "garbage";
  std::ofstream(plain) << "text\n";
  std::ofstream(garbage) << std::string(64, '\x7f');
  ASSERT_EQ(chmod(garbage.c_str(), 0755), 0);
  const struct {
    std::string program;
    int error;
  } cases[] = {{"/nonexistent/editor", ENOENT},
               {plain, EACCES},
               {folder.Path(), EACCES},
               {garbage, ENOEXEC}};
  for (const auto& c : cases)
    EXPECT_EQ(platform::StartDetached({c.program, "file"}), c.error) << c.program;
}

// Started in the folder; the script ends by itself after 20 s at most.
std::unique_ptr<platform::RunningProcess> StartShell(const std::string& script,
                                                     const std::string& folder) {
  platform::ProcessRun failure;
  std::unique_ptr<platform::RunningProcess> process =
      platform::StartProcess({"/bin/sh", "-c", script}, folder, 0, failure);
  EXPECT_NE(process, nullptr) << failure.errorCode;
  return process;
}

// Ends once the file `go` is there.
const char* const kUntilGo =
    "i=0; while [ ! -e go ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i+1)); done";

// Runs a nested event loop, as a message box does, until the process is done.
void RunEventLoopUntilDone(platform::RunningProcess& process) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (process.Done()) loop.quit();
  });
  poll.start(10);
  loop.exec();
}

// A wait that returned for one process leaves nothing armed on the others: one that ends later,
// while another event loop runs, calls into no frame of the wait.
TEST(ProcessTest, AWaitsCallbacksEndWithTheWait) {
  TempDir folder;
  std::unique_ptr<platform::RunningProcess> quick = StartShell("exit 0", folder.Path());
  std::unique_ptr<platform::RunningProcess> slow = StartShell(kUntilGo, folder.Path());
  ASSERT_TRUE(quick && slow);
  platform::WaitForAny({quick.get(), slow.get()});
  EXPECT_TRUE(quick->Done());
  EXPECT_FALSE(slow->Done());
  EXPECT_FALSE(slow->Awaited());
  EXPECT_FALSE(quick->Awaited());
  folder.Write("go", "");
  RunEventLoopUntilDone(*slow);
  EXPECT_EQ(slow->Finish().exitCode, 0);
  EXPECT_EQ(quick->Finish().exitCode, 0);
}

// A wait nested in another, over one of its processes, hands that process back to the outer
// wait, which then returns as soon as it ends (here long before `idle` does), also when it ended
// the nested wait.
TEST(ProcessTest, AWaitNestedInAnotherLeavesTheOuterWaitItsProcesses) {
  for (bool sharedEndsNested : {false, true}) {
    SCOPED_TRACE(sharedEndsNested ? "the shared process ends the nested wait"
                                  : "another process ends the nested wait");
    TempDir folder;
    std::unique_ptr<platform::RunningProcess> shared = StartShell(kUntilGo, folder.Path());
    std::unique_ptr<platform::RunningProcess> idle = StartShell("sleep 5", folder.Path());
    ASSERT_TRUE(shared && idle);
    bool nested = false;
    QTimer::singleShot(0, [&] {
      std::vector<platform::RunningProcess*> waited{shared.get()};
      std::unique_ptr<platform::RunningProcess> quick;
      if (sharedEndsNested) {
        folder.Write("go", "");
      } else {
        quick = StartShell("exit 0", folder.Path());
        ASSERT_TRUE(quick);
        waited.push_back(quick.get());
      }
      platform::WaitForAny(waited);
      nested = true;
      EXPECT_TRUE(shared->Awaited());
      if (quick) {
        EXPECT_FALSE(quick->Awaited());
        EXPECT_EQ(quick->Finish().exitCode, 0);
        folder.Write("go", "");
      }
    });
    platform::WaitForAny({shared.get(), idle.get()});
    EXPECT_TRUE(nested);
    EXPECT_TRUE(shared->Done());
    EXPECT_FALSE(idle->Done());
    EXPECT_FALSE(shared->Awaited());
    EXPECT_FALSE(idle->Awaited());
    EXPECT_EQ(shared->Finish().exitCode, 0);
  }
}

// Finish with no event loop running, as while the program quits during a wait: the grace is
// kept and SIGKILL still comes, from the blocking wait.
TEST(ProcessTest, StoppedProcessFinishedWithoutTheEventLoopIsKilledAfterTheGrace) {
  const struct {
    const char* script;
    int signal;
  } cases[] = {{"touch ready; sleep 30", SIGTERM},
               {"trap '' TERM; touch ready; i=0; "
                "while [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done",
                SIGKILL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir folder;
    platform::ClearStop();
    std::unique_ptr<platform::RunningProcess> process = StartShell(c.script, folder.Path());
    ASSERT_TRUE(process);
    // Stopped once its trap is set.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(folder.Path() + "ready"); }));
    platform::RequestStop();
    QElapsedTimer clock;
    clock.start();
    const platform::ProcessRun run = process->Finish();
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(run.signal, c.signal);
    if (c.signal == SIGKILL) {
      EXPECT_GE(clock.elapsed(), platform::kStopGraceMs);
    }
  }
  platform::ClearStop();
}

// A program killed outright (SIGKILL: no handler, no destructor) takes its children with it, so
// that no engine builds on unseen. What a child started itself lives on, and keeps the lock that
// the child was handed until it ends too, so that no other process takes the page meanwhile.
TEST(ProcessTest, AKilledProgramsChildEndsWithItAndALockHandedToItStaysWhileItsOwnLive) {
  TempDir folder;
  const std::string lockFile = folder.Path() + "page.lock";
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    std::unique_ptr<platform::FileLock> lock = platform::FileLock::Try(lockFile);
    platform::ProcessRun failure;
    std::unique_ptr<platform::RunningProcess> child = platform::StartProcess(
        {"/bin/sh", "-c",
         "sleep 30 & echo $! > descendant; echo $$ > child.tmp; mv child.tmp child; wait"},
        folder.Path(), 0, failure, lock.get());
    if (!lock || !child) _exit(1);
    for (;;) pause();
  }
  const std::string childFile = folder.Path() + "child";
  const bool started = WaitUntil([&] { return std::filesystem::exists(childFile); });
  kill(program, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  ASSERT_TRUE(started) << "the program exited with " << status;
  const pid_t child = std::stoi(folder.Read("child"));
  const pid_t descendant = std::stoi(folder.Read("descendant"));
  EXPECT_TRUE(WaitUntil([&] { return !Running(child); })) << "the child outlived the program";
  EXPECT_TRUE(Running(descendant));
  EXPECT_EQ(platform::FileLock::Try(lockFile), nullptr) << "the lock ended with the program";
  kill(descendant, SIGKILL);
  EXPECT_TRUE(WaitUntil([&] { return platform::FileLock::Try(lockFile) != nullptr; }));
}

// A program started with SIGCHLD ignored (inherited across exec) would have the system reap its
// children and lose their exit codes: a failed engine must not pass for one of unknown outcome,
// nor a built one for a failure.
TEST(ProcessTest, ExitCodeIsKnownWhenThisProgramStartedWithSigchldIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGCHLD, &ignore, &saved), 0);
  const platform::ProcessRun failed = RunShell("exit 3");
  const platform::ProcessRun built = RunShell("exit 0");
  sigaction(SIGCHLD, &saved, nullptr);
  EXPECT_EQ(failed.exitCode, 3);
  EXPECT_EQ(built.exitCode, 0);
}

}  // namespace

// A child's input is empty whatever this program's own input is: an engine that reads it must
// neither block nor see what was meant for this program.
TEST(ProcessInputTest, ChildInputIsEmptyWhileThisProgramsInputIsOpen) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "for the parent\n", 15), 15);
  const int saved = dup(STDIN_FILENO);
  ASSERT_GE(dup2(ends[0], STDIN_FILENO), 0);
  // The write end stays open: a child reading the inherited pipe would wait for more.
  platform::ProcessRun run = RunShell("timeout 5 cat; echo done");
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(ends[0]);
  close(ends[1]);
  EXPECT_EQ(run.output, "done\n");
}

// Why a program could not be started, from real starts; as an unprivileged user, since root may
// search any folder.
TEST(ProcessTest, AProgramThatCannotStartSaysWhy) {
  EXPECT_TRUE(RunInChild(
      [] {
        TempDir dir;
        const std::string locked = dir.Write("locked/program", "#!/bin/sh\n");
        ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
        ASSERT_EQ(chmod((dir.Path() + "locked").c_str(), 0), 0);
        const std::string plain = dir.Write("plain", "#!/bin/sh\n");
        std::filesystem::create_directory(dir.Path() + "folder");
        using F = platform::StartFailure;
        const struct {
          std::string program;
          F failure;
        } cases[] = {
            {dir.Path() + "missing", F::NotFound},
            {"no-such-program-anywhere", F::NotFound},
            {plain, F::NotExecutable},
            {dir.Path() + "folder", F::NotExecutable},
            {locked, F::Denied},
        };
        for (const auto& c : cases) {
          SCOPED_TRACE(c.program);
          const platform::ProcessRun run = platform::RunProcess({c.program}, "");
          EXPECT_EQ(run.outcome, platform::ProcessRun::Outcome::NotStarted);
          EXPECT_EQ(platform::StartFailureOf(c.program, run.errorCode), c.failure);
        }
        chmod((dir.Path() + "locked").c_str(), 0755);
      },
      {.unprivileged = true}));
}
