// The run log's budget, with budgets of a few KB.
#include "external/RunLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "RunLogBudget.h"

namespace {

constexpr std::size_t kBudget = 4096;

// A run that printed `printed` bytes, of which its log got `kept`, in a buffer twice that large
// as a pipe's buffer may be.
EngineRun Printed(std::size_t printed, std::size_t kept, char byte) {
  EngineRun run;
  run.output.reserve(2 * kept);
  run.output.assign(kept, byte);
  run.printedBytes = printed;
  return run;
}

// The log holds the newest outputs whole and cuts one beyond the budget to its head; the outputs
// let go free their buffers, and their runs stay with the count of what was printed.
TEST(RunLog, OutputsBeyondTheBudgetAreCutOrLetGoWithTheirBuffers) {
  const std::size_t sizes[] = {1000, 3000, 20, 5000, 2500, 0, 10000, 1500, 1500, 800};
  RunLog log(kBudget);
  char byte = 'a';
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    log.Add(Printed(size, size, byte));
    const EngineRun& newest = log.Runs().front();
    EXPECT_EQ(newest.output, std::string(std::min(size, kBudget), byte));
    EXPECT_EQ(newest.printedBytes, size);
    EXPECT_LE(HeldOutputBytes(log), kBudget);
    EXPECT_EQ(log.HeldBytes(), HeldOutputBytes(log));
    // What is let go goes oldest first, and for good.
    bool letGo = false;
    for (const EngineRun& run : log.Runs()) {
      letGo = letGo || (run.output.empty() && run.printedBytes > 0);
      if (letGo) {
        EXPECT_EQ(BufferBytes(run.output), 0u);
      }
    }
    ++byte;
  }
  EXPECT_EQ(log.Runs().size(), std::size(sizes));
}

// A run's room is spoken for while it goes, beside the kept outputs: making it lets go of the
// oldest, a second one beside it gets what is left, and a room given back is free again.
TEST(RunLog, RoomsOfRunsGoingCountWithTheKeptOutputs) {
  RunLog log(kBudget);
  int changes = 0;
  log.changed = [&] { ++changes; };
  log.Add(Printed(3000, 3000, 'a'));
  EXPECT_EQ(changes, 1);
  {
    RunLog::Room first = log.MakeRoom();
    EXPECT_EQ(first.Bytes(), kBudget);
    EXPECT_TRUE(log.Runs().front().output.empty());
    EXPECT_EQ(BufferBytes(log.Runs().front().output), 0u);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(log.HeldBytes(), kBudget);
    RunLog::Room second = log.MakeRoom();
    EXPECT_EQ(second.Bytes(), 0u);
    EngineRun b = Printed(9000, first.Bytes(), 'b');
    log.Add(std::move(b), std::move(first));
    EXPECT_EQ(log.HeldBytes(), kBudget);
    EngineRun c = Printed(9000, second.Bytes(), 'c');
    log.Add(std::move(c), std::move(second));
    EXPECT_EQ(log.Runs()[1].output, std::string(kBudget, 'b'));
    EXPECT_LE(HeldOutputBytes(log), kBudget);
    // Dropped without its run being added.
    RunLog::Room dropped = log.MakeRoom();
    EXPECT_EQ(dropped.Bytes(), kBudget);
  }
  EXPECT_EQ(log.HeldBytes(), 0u);
  EXPECT_EQ(log.MakeRoom().Bytes(), kBudget);
  EXPECT_EQ(log.HeldBytes(), 0u);
}

// A smaller budget lets go of the oldest outputs at once; the default is the program's.
TEST(RunLog, ASmallerBudgetLetsGoOfTheOldestOutputs) {
  RunLog log;
  EXPECT_EQ(log.Budget(), RunLog::kKeptBytes);
  for (char byte : {'a', 'b', 'c'}) log.Add(Printed(2000, 2000, byte));
  log.SetBudget(kBudget);
  EXPECT_LE(HeldOutputBytes(log), kBudget);
  EXPECT_EQ(log.Runs()[0].output, std::string(2000, 'c'));
  EXPECT_EQ(log.Runs()[2].output, std::string());
  EXPECT_EQ(BufferBytes(log.Runs()[2].output), 0u);
}

}  // namespace
