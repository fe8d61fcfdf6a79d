#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

// While it lives, the signals that ask a program to stop (Ctrl+C, a hang-up, and the SIGTERM of
// timeout, a CI cancel or a service manager) are caught and handed to the event loop, which calls
// `caught` with the signal: a signal handler may do next to nothing, so it only writes to a pipe
// that a notifier reads. One at a time; the actions there were before come back with its end.
// When the pipe cannot be made, the signals keep their actions.
class StopSignals {
 public:
  explicit StopSignals(std::function<void(int signal)> caught);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal caught, or 0; known at once, also where no event loop runs.
  static int Caught();
  // The exit status of a program that a caught signal ends, as a shell reports one killed by it:
  // 128 and the signal's number; `otherwise` when none was caught.
  static int ExitStatus(int otherwise);

 private:
  std::function<void(int)> caught_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace platform
