#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Child processes, started from an argument vector and never through a shell. Every text here is
// native (UTF-8, "/" between folders). Only the main thread starts processes: a child dies with
// the thread that started it (see RunProcess).
namespace platform {

class FileLock;

// How much of a process's output is kept for its message.
inline constexpr size_t kKeptOutputBytes = 4095;
// How long a stopped process has after SIGTERM before SIGKILL.
inline constexpr int kStopGraceMs = 3000;

struct ProcessRun {
  enum class Outcome { Ended, NoPipe, NotStarted };
  Outcome outcome = Outcome::Ended;
  // The system's error code when the pipe or the process could not be made.
  int errorCode = 0;
  // The exit code; 128 + the signal's number when a signal ended the process; -1 when something
  // else reaped it, so that how it ended is unknown.
  int exitCode = 0;
  // The signal that ended the process, or 0.
  int signal = 0;
  // Whether the process printed anything at all.
  bool printed = false;
  // The first kKeptOutputBytes bytes it printed, cut at the first zero byte.
  std::string output;
  // Whether output was cut: more than kKeptOutputBytes bytes, or a zero byte among them.
  bool cut = false;
  // How many bytes it printed in all.
  size_t printedBytes = 0;
  // The first logBytes bytes it printed, zero bytes included (see RunProcess), in a buffer no
  // larger than that when it is larger than the head.
  std::string log;
  // Whether RequestStop ended the run.
  bool stopped = false;
  // How long it ran: from its start until its end was first seen, also when it is finished later.
  double seconds = 0;
};

// The program that a shell would run for the name, as an absolute path: a name with a "/" is
// that path, against the current folder when relative; a bare name is the first executable file
// of that name in the folders of PATH (confstr's default path when PATH is unset). Relative
// folders of PATH (".", an empty entry) are skipped: they would find a program in whatever folder
// this program runs in, such as a library's. Empty when a bare name is found nowhere.
std::string FindProgram(const std::string& name);

// Why a program could not be started, as the user can mend it.
enum class StartFailure { NotFound, NotExecutable, Denied, Other };
// From what is at the name (found as FindProgram finds it) and the system's error code of the
// failed start.
StartFailure StartFailureOf(const std::string& name, int errorCode);

// Runs argv[0], found by FindProgram before anything else happens, in the working directory (the
// caller's when empty) until it ends; so the working directory never decides which program runs.
// The process leads a process group of its own, so that a stop reaches everything it started.
// Standard input is /dev/null; standard output and standard error share one pipe that is drained
// for the whole run; the first logBytes bytes of it go to the run's log. The wait runs a nested
// Qt event loop. A SIGCHLD that this program ignores is set back to its default first, so that
// the system does not reap the child and lose its exit code. The child gets SIGKILL when this
// program ends, by a kill too (its own children do not: they live on in its group). A `held`
// lock is held by the child as well, through copies of its descriptors, for as long as the child
// (or a descendant that keeps them) lives. The child's environment is this program's with the
// `environment` entries ("NAME=value", each as it is) in place of any of the same name; an entry
// without a name and "=" is refused with EINVAL.
ProcessRun RunProcess(const std::vector<std::string>& argv, const std::string& workingDir,
                      size_t logBytes = 0, const FileLock* held = nullptr,
                      const std::vector<std::string>& environment = {});

class ChildWatch;

// A process started by StartProcess: it leads a process group of its own and is followed, while
// the event loop runs, until its end. Destroyed unfinished, it is stopped and waited for.
class RunningProcess {
 public:
  ~RunningProcess();
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  // Whether it has ended, and its group let go of the output when it was stopped.
  bool Done() const;
  // Whether a wait follows it now, to end when it is done; never once that wait has returned.
  bool Awaited() const;
  // Waits for the end, reaps the process and gives its run; once.
  ProcessRun Finish();

 private:
  friend std::unique_ptr<RunningProcess> StartProcess(const std::vector<std::string>&,
                                                      const std::string&, size_t, ProcessRun&,
                                                      const FileLock*,
                                                      const std::vector<std::string>&);
  friend void WaitForAny(const std::vector<RunningProcess*>&);
  friend ProcessRun RunProcess(const std::vector<std::string>&, const std::string&, size_t,
                               const FileLock*, const std::vector<std::string>&);
  RunningProcess(int readEnd, int writeEnd, int pid, size_t logBytes,
                 std::chrono::steady_clock::time_point started);
  // Starts it, not yet followed.
  static std::unique_ptr<RunningProcess> Begin(const std::vector<std::string>& argv,
                                               const std::string& workingDir, size_t logBytes,
                                               ProcessRun& failure, const FileLock* held,
                                               const std::vector<std::string>& environment);

  int readEnd_;
  int pid_;
  size_t logBytes_;
  bool finished_ = false;
  std::unique_ptr<ChildWatch> watch_;
};

// Starts argv as RunProcess does, without waiting; nullptr, with `failure` saying why, when the
// pipe or the process could not be made.
std::unique_ptr<RunningProcess> StartProcess(const std::vector<std::string>& argv,
                                             const std::string& workingDir, size_t logBytes,
                                             ProcessRun& failure, const FileLock* held = nullptr,
                                             const std::vector<std::string>& environment = {});
// Runs a nested event loop until one of the processes is done; at once when one is. The
// processes must outlive the wait.
void WaitForAny(const std::vector<RunningProcess*>& processes);

// Stops every process that is followed now (RunProcess, StartProcess), and returns at once: its
// process group gets SIGTERM, and SIGKILL kStopGraceMs later if the process is still there;
// whatever is left of the group when the process has ended is killed and reaped. Also marks the
// stop for StopRequested, so that a caller running one process after another starts no more.
void RequestStop();
bool StopRequested();
// Forgets a stop, before the next run.
void ClearStop();

// Starts argv[0] (found by FindProgram) in a session of its own and does not wait for it; 0, or
// the system's error code when it could not be started. Nothing is left to reap.
int StartDetached(const std::vector<std::string>& argv);

}  // namespace platform
