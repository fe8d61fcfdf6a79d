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
  End end = End::Exited;
  int exitCode = 0;
  // The signal that ended the process, or 0.
  int signal = 0;
  // What it printed, at most RunLog::kKeptBytesPerRun bytes; the failure text when it did not
  // start.
  std::string output;
  // How many bytes it printed in all.
  std::size_t printedBytes = 0;

  bool Built() const { return end == End::Exited && exitCode == 0; }
};

// Every engine run since the program started, newest first.
class RunLog {
 public:
  static constexpr std::size_t kKeptBytesPerRun = std::size_t{16} << 20;
  // Over all runs: beyond it the oldest outputs are let go (their runs stay, marked as cut), so
  // that a long session of talkative engines cannot exhaust the memory.
  static constexpr std::size_t kKeptBytes = std::size_t{512} << 20;

  void Add(EngineRun run);
  const std::deque<EngineRun>& Runs() const { return runs_; }
  // Called after every Add, when set.
  std::function<void()> changed;

 private:
  std::deque<EngineRun> runs_;
  std::size_t keptBytes_ = 0;
};

// The one log of the program.
RunLog& EngineRunLog();
