#include "platform/Process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>
#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "WaitUntil.h"

namespace {

platform::ProcessRun RunShell(const std::string& script, const std::string& workingDir = "") {
  return platform::RunProcess({"/bin/sh", "-c", script}, workingDir);
}

// How a shell script's run ends: its exit code and what it printed.
struct EndCase {
  const char* name;
  const char* script;
  int exitCode;
  bool printed;
  const char* output;
};

const EndCase kEndCases[] = {
    {"OutputAndErrorShareOnePipeAndInputIsEmpty", "echo out; cat; echo err >&2; exit 3", 3, true,
     "out\nerr\n"},
    {"SilentProcessPrintsNothing", "exit 0", 0, false, ""},
    {"ProcessEndedBySignalIsNoSuccess", "kill -9 $$", 128 + SIGKILL, false, ""},
};

class ProcessEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(ProcessEndTest, RunEndsWithTheExitCodeAndTheOutput) {
  const EndCase& c = GetParam();
  platform::ProcessRun run = RunShell(c.script);
  EXPECT_EQ(run.outcome, platform::ProcessRun::Outcome::Ended);
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(run.printed, c.printed);
  EXPECT_EQ(run.output, c.output);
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
  EXPECT_EQ(session, pid);
  EXPECT_NE(session, getsid(0));
  EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }))
      << "left a zombie";
}

TEST(ProcessTest, DetachedStartOfAMissingProgramGivesTheErrorCode) {
  EXPECT_EQ(platform::StartDetached({"/nonexistent/editor", "file"}), ENOENT);
}

}  // namespace
