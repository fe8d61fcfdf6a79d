#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// One engine run as the run log keeps it. The magazine's texts are bytes of the code page; the
// argument vector and the working folder are native, as the process got them.
struct EngineRun {
  enum class End { Exited, Stopped, NotStarted };

  std::chrono::system_clock::time_point started;
  double seconds = 0;
  // Its display name and file; empty for a run not made for a magazine.
  std::string magazine;
  std::string magazineFile;
  std::string location;
  std::vector<std::string> argv;
  std::string workingDir;
  // Entries ("NAME=value") that the run's environment gets besides this program's.
  std::vector<std::string> environment;
  End end = End::Exited;
  int exitCode = 0;
  // The signal that ended the process, or 0.
  int signal = 0;
  // What it printed, at most RunLog::kKeptBytesPerRun bytes and what the log's budget left it;
  // the failure text when it did not start.
  std::string output;
  // How many bytes it printed in all.
  std::size_t printedBytes = 0;

  bool Built() const { return end == End::Exited && exitCode == 0; }
};

// Every engine run since the program started, newest first. The outputs it keeps and those of
// the runs still going never take more memory than its budget together: beyond it the oldest
// outputs are let go (their runs stay, marked as cut), so that a long session of talkative
// engines cannot exhaust the memory.
class RunLog {
 public:
  static constexpr std::size_t kKeptBytesPerRun = std::size_t{16} << 20;
  static constexpr std::size_t kKeptBytes = std::size_t{512} << 20;

  // The part of the budget that a run holds for its output while it goes, so that what it
  // reads counts before it is added. Given back when it goes.
  class Room {
   public:
    Room() noexcept : log_(nullptr), bytes_(0) {}
    Room(Room&& other) noexcept;
    Room& operator=(Room&& other) noexcept;
    ~Room();

    // How many bytes of its output the run may keep.
    std::size_t Bytes() const { return bytes_; }

   private:
    friend class RunLog;
    Room(RunLog* log, std::size_t bytes) : log_(log), bytes_(bytes) {}
    void GiveBack();

    RunLog* log_;
    std::size_t bytes_;
  };

  explicit RunLog(std::size_t budget = kKeptBytes) : budget_(budget) {}
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Room for the output of a run that starts now: up to kKeptBytesPerRun, made by letting go of
  // the oldest outputs; less, even none, when the runs still going hold the rest of the budget.
  Room MakeRoom();
  // Adds the ended run in front and gives its room back. An output larger than the budget
  // leaves beside the other runs' rooms is cut to that.
  void Add(EngineRun run, Room room = {});
  const std::deque<EngineRun>& Runs() const { return runs_; }

  std::size_t Budget() const { return budget_; }
  // Lets go of the oldest outputs until the kept ones fit the new budget.
  void SetBudget(std::size_t bytes);
  // The memory of the kept outputs and of the rooms of the runs still going.
  std::size_t HeldBytes() const { return keptBytes_ + roomBytes_; }

  // Called when a run was added or an output let go, when set.
  std::function<void()> changed;

 private:
  // Lets go of the oldest outputs until `bytes` more fit the budget, or none is left; whether
  // any was let go.
  bool MakeSpace(std::size_t bytes);
  // What the budget leaves beside the rooms of the runs still going.
  std::size_t Unspoken() const { return budget_ > roomBytes_ ? budget_ - roomBytes_ : 0; }

  std::deque<EngineRun> runs_;
  std::size_t budget_;
  std::size_t keptBytes_ = 0;
  std::size_t roomBytes_ = 0;
  // How many of the newest runs may still hold their output; the older ones have let it go.
  std::size_t holding_ = 0;
};

// The one log of the program.
RunLog& EngineRunLog();
