#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Child processes, started from an argument vector and never through a shell. Every text here is
// native (UTF-8, "/" between folders).
namespace platform {

// How much of a process's output is kept.
inline constexpr size_t kKeptOutputBytes = 4095;

struct ProcessRun {
  enum class Outcome { Ended, NoPipe, NotStarted };
  Outcome outcome = Outcome::Ended;
  // The system's error code when the pipe or the process could not be made.
  int errorCode = 0;
  // The exit code; 128 + the signal's number when a signal ended the process.
  int exitCode = 0;
  // Whether the process printed anything at all.
  bool printed = false;
  // The first kKeptOutputBytes bytes it printed, cut at the first zero byte.
  std::string output;
};

// Runs argv[0] (looked up in PATH when it has no "/") in the working directory (the caller's when
// empty) until it ends. Standard input is /dev/null; standard output and standard error share one
// pipe that is drained for the whole run. The wait runs a nested Qt event loop.
ProcessRun RunProcess(const std::vector<std::string>& argv, const std::string& workingDir);

// Starts argv[0] in a session of its own and does not wait for it; 0, or the system's error code
// when it could not be started. The ended process is reaped in the background.
int StartDetached(const std::vector<std::string>& argv);

}  // namespace platform
