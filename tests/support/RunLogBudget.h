#pragma once

#include <cstddef>
#include <numeric>
#include <string>

#include "external/RunLog.h"

// The memory that the text takes beside its string: its buffer, unless it fits in the string.
inline std::size_t BufferBytes(const std::string& text) {
  return text.capacity() > std::string().capacity() ? text.capacity() : 0;
}

// The memory of every output that the log holds, counted from the strings themselves.
inline std::size_t HeldOutputBytes(const RunLog& log) {
  return std::accumulate(
      log.Runs().begin(), log.Runs().end(), std::size_t{0},
      [](std::size_t sum, const EngineRun& run) { return sum + BufferBytes(run.output); });
}

// The program's log has the budget while this lives, and the default again after.
class RunLogBudget {
 public:
  explicit RunLogBudget(std::size_t bytes) { EngineRunLog().SetBudget(bytes); }
  ~RunLogBudget() { EngineRunLog().SetBudget(RunLog::kKeptBytes); }
  RunLogBudget(const RunLogBudget&) = delete;
  RunLogBudget& operator=(const RunLogBudget&) = delete;
};
