#include "platform/Process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/FileDescriptor.h"
#include "platform/FileLock.h"

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// What the child does between the clone and the exec. It shares this program's memory until
// the exec, while the starting thread waits, so it makes system calls only and leaves what went
// wrong here.
struct ChildStart {
  const char* program;
  char* const* argv;
  char* const* envp;
  int outputFd;
  const char* folder;  // nullptr: this program's
  const int* held;
  size_t heldCount;
  pid_t parent;
  int error = 0;
};

// Every engine gets, whatever this program did to its own signals: a process group of its own,
// standard input from /dev/null, no blocked signals, the default action of SIGPIPE, the
// descriptors that it is to hold, and death with this program, so that a killed program leaves
// no engine building on.
__attribute__((no_sanitize_address)) int StartChild(void* data) {
  ChildStart& start = *static_cast<ChildStart*>(data);
  auto fail = [&start] {
    start.error = errno;
    ::_exit(127);
  };
  // A handler of this program would run in its memory once the signals are unblocked.
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action;
    if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_DFL ||
        (action.sa_handler == SIG_IGN && signal != SIGPIPE))
      continue;
    action.sa_handler = SIG_DFL;
    action.sa_flags = 0;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
  if (::setpgid(0, 0) != 0) fail();
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail();
  // This program may have died before the death signal was asked for.
  if (::getppid() != start.parent) ::_exit(127);
  // Copies above the standard three, without close-on-exec.
  for (size_t i = 0; i < start.heldCount; ++i)
    if (::fcntl(start.held[i], F_DUPFD, 3) < 0) fail();
  // dup2 onto itself would keep close-on-exec.
  auto place = [](int from, int to) {
    return from == to ? ::fcntl(to, F_SETFD, 0) : ::dup2(from, to);
  };
  if (place(start.outputFd, STDOUT_FILENO) < 0 || place(start.outputFd, STDERR_FILENO) < 0) fail();
  const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (input < 0 || place(input, STDIN_FILENO) < 0) fail();
  if (start.folder != nullptr && ::chdir(start.folder) != 0) fail();
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(start.program, start.argv, start.envp);
  fail();
  return 127;
}

// 0 and the child's id, or the system's error code (exec failures included). The program is
// found here, before the child changes its folder; argv[0] stays as given. Like posix_spawn, the
// child borrows this program's memory until its exec, which costs no copy of it, but it may also
// do what posix_spawn cannot: ask for a signal at its parent's death. That signal comes when the
// starting thread ends, which is why only the main thread starts processes.
int Spawn(const std::vector<std::string>& argv, const std::string& workingDir, int outputFd,
          const FileLock* held, const std::vector<std::string>& environment, pid_t& pid) {
  if (argv.empty() || argv[0].empty()) return EINVAL;
  for (const std::string& entry : environment)
    if (entry.find('=') == std::string::npos || entry.front() == '=') return EINVAL;
  const std::string program = FindProgram(argv[0]);
  if (program.empty()) return ENOENT;
  std::vector<char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  // This program's environment less the names given, then the entries given.
  std::vector<char*> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view current(*entry);
    const std::string_view name = current.substr(0, current.find('='));
    if (std::none_of(environment.begin(), environment.end(), [&](const std::string& given) {
          return given.compare(0, given.find('='), name) == 0;
        }))
      entries.push_back(*entry);
  }
  for (const std::string& entry : environment) entries.push_back(const_cast<char*>(entry.c_str()));
  entries.push_back(nullptr);
  const std::vector<int> noDescriptors;
  const std::vector<int>& descriptors = held != nullptr ? held->Descriptors() : noDescriptors;
  ChildStart start{program.c_str(),
                   pointers.data(),
                   entries.data(),
                   outputFd,
                   workingDir.empty() ? nullptr : workingDir.c_str(),
                   descriptors.data(),
                   descriptors.size(),
                   ::getpid()};
  constexpr size_t kStackBytes = 64 * 1024;
  void* stack = ::mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return errno;
  // No signal may reach the child before it has let go of this program's handlers.
  sigset_t all;
  sigset_t before;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t child = ::clone(StartChild, static_cast<char*>(stack) + kStackBytes,
                              CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
  const int cloneError = errno;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::munmap(stack, kStackBytes);
  if (child < 0) return cloneError;
  if (start.error != 0) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return start.error;
  }
  pid = child;
  return 0;
}

}  // namespace

// Follows a started child until it has ended, keeping the head of what it prints and reading the
// rest away so that it never blocks on a full pipe. A stopped child's group is signalled, and the
// wait goes on until the group has let go of the pipe or has been killed.
class ChildWatch {
 public:
  // `writeCopy` is this program's copy of the pipe's write end, or -1; `started` is when the
  // start began.
  ChildWatch(int outputFd, int writeCopy, pid_t pid, size_t logBytes, Clock::time_point started)
      : outputFd_(outputFd),
        writeCopy_(writeCopy),
        pid_(pid),
        started_(started),
        exitFd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))),
        keptBytes_(std::max(kKeptOutputBytes, logBytes)) {
    // While the exit is watched, the copy of the write end keeps the pipe from ever signalling
    // its end, which would cost each run one more wake-up; otherwise that end marks the end.
    if (!WatchesExit()) writeCopy_.Close();
  }

  ~ChildWatch() { Disarm(); }
  ChildWatch(const ChildWatch&) = delete;
  ChildWatch& operator=(const ChildWatch&) = delete;

  // Follows the child in the event loop from now on; `wake` is called whenever it may be done,
  // until it is replaced. Gives back the one it replaces. Waits arm through WaitWake only.
  std::function<void()> Arm(std::function<void()> wake) {
    Follow();
    return std::exchange(wake_, std::move(wake));
  }
  // Gives the wake back to the wait it was taken from, which learns at once if the child is done.
  void Rearm(std::function<void()> wake) {
    wake_ = std::move(wake);
    Wake();
  }
  bool Armed() const { return static_cast<bool>(wake_); }
  void Disarm() {
    wake_ = nullptr;
    outputNotifier_.reset();
    exitNotifier_.reset();
    killTimer_.reset();
  }

  // Waits without the event loop, at most the time given (-1: until the end).
  void WaitBlocking(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!Done()) {
      QDeadlineTimer wake = deadline;
      if (stopped_ && !killed_ && killAt_ < wake) wake = killAt_;
      std::array<pollfd, 2> watched{
          {{outputClosed_ ? -1 : outputFd_, POLLIN, 0}, {exited_ ? -1 : exitFd_.Get(), POLLIN, 0}}};
      int ready = poll(watched.data(), watched.size(), static_cast<int>(wake.remainingTime()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return;
      if (ready == 0) {
        if (stopped_ && !killed_ && killAt_.hasExpired()) {
          KillGroup();
          continue;
        }
        if (deadline.hasExpired()) return;
        continue;
      }
      if (watched[0].revents != 0) ReadOnce();
      if (watched[1].revents != 0) exited_ = true;
      NoteEnd();
    }
  }

  // Takes what the pipe still holds once the child has ended. A descendant that keeps the pipe
  // open does not hold the run up: what it writes later is lost.
  void DrainRest() {
    for (int i = 0; i < kFinalReads && ReadOnce(); ++i) {
    }
  }

  // SIGTERM to the group now; the waits send SIGKILL when the grace has passed.
  void Stop() {
    if (stopped_) return;
    stopped_ = true;
    killAt_ = QDeadlineTimer(kStopGraceMs);
    // The end of the output now tells when the group has let go of the pipe.
    writeCopy_.Close();
    ::killpg(pid_, SIGTERM);
    if (killTimer_) killTimer_->start(kStopGraceMs);
  }
  // While the child is unreaped its id names the group, so no other group can be hit.
  void KillGroup() {
    if (killed_) return;
    killed_ = true;
    ::killpg(pid_, SIGKILL);
  }

  // The notifiers and the kill timer, made once; they call Wake from the event loop only, and
  // see the end in any event loop from then on.
  void Follow() {
    if (outputNotifier_) return;
    outputNotifier_ = std::make_unique<QSocketNotifier>(outputFd_, QSocketNotifier::Read);
    outputNotifier_->setEnabled(!outputClosed_);
    QObject::connect(outputNotifier_.get(), &QSocketNotifier::activated, [this] {
      ReadOnce();
      outputNotifier_->setEnabled(!outputClosed_);
      NoteEnd();
      Wake();
    });
    if (WatchesExit()) {
      exitNotifier_ = std::make_unique<QSocketNotifier>(exitFd_.Get(), QSocketNotifier::Read);
      exitNotifier_->setEnabled(!exited_);
      QObject::connect(exitNotifier_.get(), &QSocketNotifier::activated, [this] {
        exited_ = true;
        exitNotifier_->setEnabled(false);
        NoteEnd();
        Wake();
      });
    }
    killTimer_ = std::make_unique<QTimer>();
    killTimer_->setSingleShot(true);
    killTimer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(killTimer_.get(), &QTimer::timeout, [this] {
      KillGroup();
      Wake();
    });
    if (stopped_ && !killed_)
      killTimer_->start(static_cast<int>(std::max<qint64>(0, killAt_.remainingTime())));
  }

  bool WatchesExit() const { return exitFd_.Get() >= 0; }
  // Without a process descriptor (an old kernel), the end of the output marks the end.
  bool Ended() const { return exited_ || (!WatchesExit() && outputClosed_); }
  // A stopped run also waits for the rest of its group, up to the kill.
  bool Done() const { return Ended() && (!stopped_ || outputClosed_ || killed_); }
  bool Stopped() const { return stopped_; }
  // From the start until the end was first seen.
  double Seconds() const {
    return std::chrono::duration<double>(endedAt_.value_or(Clock::now()) - started_).count();
  }
  bool Printed() const { return total_ > 0; }
  size_t PrintedBytes() const { return total_; }
  std::string Head() const {
    const std::string head = kept_.substr(0, kKeptOutputBytes);
    return head.substr(0, head.find('\0'));
  }
  bool Cut() const {
    return total_ > kKeptOutputBytes || kept_.find('\0') < std::min(kept_.size(), kKeptOutputBytes);
  }
  // The first logBytes bytes it printed: the buffer itself when it holds no more, so that a
  // large log is never copied.
  std::string TakeLog(size_t logBytes) {
    if (kept_.size() > logBytes) return kept_.substr(0, logBytes);
    return std::move(kept_);
  }

 private:
  // Enough for the largest pipe an unprivileged process can have.
  static constexpr int kFinalReads = 16;

  void Wake() {
    if (Done() && wake_) wake_();
  }

  // A run's time is its own, however late its end is taken: with runs side by side, it is
  // finished in its turn.
  void NoteEnd() {
    if (!endedAt_ && Ended()) endedAt_ = Clock::now();
  }

  // One read; false when the pipe held nothing.
  bool ReadOnce() {
    if (outputClosed_) return false;
    ssize_t n;
    do {
      n = ::read(outputFd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
      total_ += static_cast<size_t>(n);
      const size_t taken = std::min(keptBytes_ - kept_.size(), static_cast<size_t>(n));
      // Past the head the buffer takes all that it may keep at once: growing by doubling could
      // take nearly twice that, and holds two buffers while it copies.
      if (kept_.size() + taken > kept_.capacity())
        kept_.reserve(kept_.size() + taken <= kKeptOutputBytes ? kKeptOutputBytes : keptBytes_);
      kept_.append(buffer_.data(), taken);
      return true;
    }
    if (n == 0 || errno != EAGAIN) outputClosed_ = true;
    return false;
  }

  int outputFd_;
  FileDescriptor writeCopy_;
  pid_t pid_;
  Clock::time_point started_;
  std::optional<Clock::time_point> endedAt_;
  FileDescriptor exitFd_;
  size_t keptBytes_;
  bool exited_ = false;
  bool outputClosed_ = false;
  bool stopped_ = false;
  bool killed_ = false;
  QDeadlineTimer killAt_;
  std::function<void()> wake_;
  std::unique_ptr<QSocketNotifier> outputNotifier_;
  std::unique_ptr<QSocketNotifier> exitNotifier_;
  std::unique_ptr<QTimer> killTimer_;
  size_t total_ = 0;
  std::string kept_;
  std::array<char, 65536> buffer_;
};

namespace {

// The callback of one wait on every watch it follows, which refers to the wait's own frame. The
// callbacks end with the wait, on every way out of it: the notifiers stay, and a later event loop
// (a message box's while other runs go on) must not call into a frame that has returned. A wait
// nested in another gives each watch back the outer wait's callback.
class WaitWake {
 public:
  // Room for `count` watches, so that arming one never fails once the watch holds the callback.
  WaitWake(std::function<void()> wake, size_t count) : wake_(std::move(wake)) {
    armed_.reserve(count);
  }
  ~WaitWake() {
    for (auto armed = armed_.rbegin(); armed != armed_.rend(); ++armed)
      armed->first->Rearm(std::move(armed->second));
  }
  WaitWake(const WaitWake&) = delete;
  WaitWake& operator=(const WaitWake&) = delete;

  void Arm(ChildWatch& watch) { armed_.emplace_back(&watch, watch.Arm(wake_)); }

 private:
  std::function<void()> wake_;
  // Each watch, with the callback it had before.
  std::vector<std::pair<ChildWatch*, std::function<void()>>> armed_;
};

// Runs a nested event loop until one of the watches is done; at once when one is. The watches
// must outlive the wait.
void WaitInEventLoop(const std::vector<ChildWatch*>& watches) {
  QEventLoop loop;
  bool done = false;
  WaitWake wake(
      [&] {
        done = true;
        loop.quit();
      },
      watches.size());
  for (ChildWatch* watch : watches) {
    wake.Arm(*watch);
    done = done || watch->Done();
  }
  if (!done) loop.exec();
}

constexpr int kFirstWaitMs = 5;
// How long the members of a killed group may take to end.
constexpr int kReapMs = 1000;

// The runs being waited for, which a stop reaches; one thread runs them all.
std::vector<ChildWatch*> watchedRuns;
bool stopRequested = false;

// Groups whose members outlived their run; they are ours to reap (see AdoptOrphans), at the end of
// a later run.
std::vector<pid_t> lingeringGroups;

// While runs are followed, descendants that they leave behind are reparented to this program
// rather than to an init that may never reap them, so that none stays a zombie. At other times
// orphans go where they always go: the editors the user starts are no business of the runs.
void AdoptOrphans(bool adopt) { ::prctl(PR_SET_CHILD_SUBREAPER, adopt ? 1 : 0); }

// Reaps the ended members of the group that are children of this program; true while the group
// still has members.
bool ReapGroup(pid_t group) {
  siginfo_t info;
  for (;;) {
    info.si_pid = 0;
    if (::waitid(P_PGID, static_cast<id_t>(group), &info, WEXITED | WNOHANG) != 0) break;
    if (info.si_pid == 0) break;
  }
  return ::killpg(group, 0) == 0;
}

void ReapLingeringGroups() {
  std::erase_if(lingeringGroups, [](pid_t group) { return !ReapGroup(group); });
}

// The exit code, and the signal that ended the process.
void TakeEnd(pid_t pid, ProcessRun& run) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // Reaped by someone else (SIGCHLD ignored): the outcome is unknown, so it is no success.
    if (errno != EINTR) {
      run.exitCode = -1;
      return;
    }
  }
  if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
    run.exitCode = 128 + run.signal;
  } else {
    run.exitCode = WEXITSTATUS(status);
  }
}

// A SIGCHLD ignored since this program started (inherited across exec) has the system reap every
// child, so that no exit code would be known; the default action keeps them.
void KeepExitCodes() {
  struct sigaction action {};
  if (::sigaction(SIGCHLD, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &action, nullptr);
  }
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    if (name.front() == '/') return name;
    std::string folder(4096, '\0');
    if (::getcwd(folder.data(), folder.size()) == nullptr) return name;
    folder.resize(std::strlen(folder.c_str()));
    return folder + "/" + name;
  }
  std::string path;
  if (const char* variable = std::getenv("PATH")) {
    path = variable;
  } else {
    path.resize(::confstr(_CS_PATH, nullptr, 0));
    if (!path.empty()) ::confstr(_CS_PATH, path.data(), path.size());
    path.resize(std::strlen(path.c_str()));
  }
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string folder = path.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder.front() != '/') continue;
    const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::string();
}

StartFailure StartFailureOf(const std::string& name, int errorCode) {
  const std::string program = FindProgram(name);
  struct stat st;
  if (program.empty()) return StartFailure::NotFound;
  // A folder on the way that may not be searched hides whether the program is there.
  if (::stat(program.c_str(), &st) != 0)
    return errno == EACCES ? StartFailure::Denied : StartFailure::NotFound;
  // A folder, or a file that no one may run, whatever the system's code for it.
  if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0)
    return StartFailure::NotExecutable;
  if (errorCode == EACCES || errorCode == EPERM) return StartFailure::Denied;
  if (errorCode == ENOEXEC) return StartFailure::NotExecutable;
  return StartFailure::Other;
}

RunningProcess::RunningProcess(int readEnd, int writeEnd, int pid, size_t logBytes,
                               std::chrono::steady_clock::time_point started)
    : readEnd_(readEnd),
      pid_(pid),
      logBytes_(logBytes),
      watch_(std::make_unique<ChildWatch>(readEnd, writeEnd, pid, logBytes, started)) {
  watchedRuns.push_back(watch_.get());
}

RunningProcess::~RunningProcess() {
  // One that is dropped unfinished is stopped and waited for, so that none is left behind.
  if (!finished_) {
    watch_->Stop();
    Finish();
  }
  std::erase(watchedRuns, watch_.get());
  if (watchedRuns.empty()) AdoptOrphans(false);
  ::close(readEnd_);
}

bool RunningProcess::Done() const { return watch_->Done(); }

bool RunningProcess::Awaited() const { return watch_->Armed(); }

ProcessRun RunningProcess::Finish() {
  finished_ = true;
  ProcessRun run;
  // The blocking wait serves when the loop has stopped early or cannot run, as while the
  // application quits.
  watch_->Disarm();
  watch_->WaitBlocking(-1);
  watch_->DrainRest();
  if (watch_->Stopped()) watch_->KillGroup();
  const pid_t pid = static_cast<pid_t>(pid_);
  TakeEnd(pid, run);
  // The killed members of a stopped group end in moments; then none is left as a zombie.
  QDeadlineTimer reapDeadline(watch_->Stopped() ? kReapMs : 0);
  while (ReapGroup(pid) && !reapDeadline.hasExpired()) ::usleep(1000);
  if (ReapGroup(pid)) lingeringGroups.push_back(pid);
  ReapLingeringGroups();
  run.printed = watch_->Printed();
  run.printedBytes = watch_->PrintedBytes();
  run.output = watch_->Head();
  run.cut = watch_->Cut();
  run.log = watch_->TakeLog(logBytes_);
  run.stopped = watch_->Stopped();
  run.seconds = watch_->Seconds();
  return run;
}

std::unique_ptr<RunningProcess> RunningProcess::Begin(const std::vector<std::string>& argv,
                                                      const std::string& workingDir,
                                                      size_t logBytes, ProcessRun& failure,
                                                      const FileLock* held,
                                                      const std::vector<std::string>& environment) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    failure.outcome = ProcessRun::Outcome::NoPipe;
    failure.errorCode = errno;
    return nullptr;
  }
  FileDescriptor readEnd(ends[0]);
  FileDescriptor writeEnd(ends[1]);
  if (fcntl(readEnd.Get(), F_SETFL, O_NONBLOCK) != 0) {
    failure.outcome = ProcessRun::Outcome::NoPipe;
    failure.errorCode = errno;
    return nullptr;
  }

  const bool first = watchedRuns.empty();
  if (first) {
    AdoptOrphans(true);
    KeepExitCodes();
  }
  const Clock::time_point started = Clock::now();
  pid_t pid = 0;
  int error = Spawn(argv, workingDir, writeEnd.Get(), held, environment, pid);
  if (error != 0) {
    if (first) AdoptOrphans(false);
    failure.outcome = ProcessRun::Outcome::NotStarted;
    failure.errorCode = error;
    return nullptr;
  }
  const int write = writeEnd.Release();
  return std::unique_ptr<RunningProcess>(
      new RunningProcess(readEnd.Release(), write, pid, logBytes, started));
}

std::unique_ptr<RunningProcess> StartProcess(const std::vector<std::string>& argv,
                                             const std::string& workingDir, size_t logBytes,
                                             ProcessRun& failure, const FileLock* held,
                                             const std::vector<std::string>& environment) {
  std::unique_ptr<RunningProcess> process =
      RunningProcess::Begin(argv, workingDir, logBytes, failure, held, environment);
  // Followed at once, so that its end is seen in any event loop, a message box's too.
  if (process) process->watch_->Follow();
  return process;
}

void WaitForAny(const std::vector<RunningProcess*>& processes) {
  if (processes.empty()) return;
  std::vector<ChildWatch*> watches;
  for (RunningProcess* process : processes) watches.push_back(process->watch_.get());
  WaitInEventLoop(watches);
}

ProcessRun RunProcess(const std::vector<std::string>& argv, const std::string& workingDir,
                      size_t logBytes, const FileLock* held,
                      const std::vector<std::string>& environment) {
  ProcessRun failure;
  std::unique_ptr<RunningProcess> process =
      RunningProcess::Begin(argv, workingDir, logBytes, failure, held, environment);
  if (!process) return failure;
  // Most engine runs are short: a few milliseconds of waiting that no window notices spare
  // them the event loop's cost.
  process->watch_->WaitBlocking(kFirstWaitMs);
  if (!process->Done()) WaitInEventLoop({process->watch_.get()});
  return process->Finish();
}

void RequestStop() {
  stopRequested = true;
  // A copy: a stop may end a wait, which leaves the list.
  for (ChildWatch* watch : std::vector<ChildWatch*>(watchedRuns)) watch->Stop();
}

bool StopRequested() { return stopRequested; }

void ClearStop() { stopRequested = false; }

int StartDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return EINVAL;
  const std::string program = FindProgram(argv[0]);
  if (program.empty()) return ENOENT;
  // QProcess tells only that the start failed; the usual reasons are read off the file first.
  struct stat st;
  if (::stat(program.c_str(), &st) != 0) return errno;
  if (!IsExecutableFile(program)) return EACCES;
  QStringList arguments;
  for (auto argument = argv.begin() + 1; argument != argv.end(); ++argument)
    arguments << QString::fromLocal8Bit(argument->c_str());
  QProcess process;
  process.setProgram(QString::fromLocal8Bit(program.c_str()));
  process.setArguments(arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  // An executable file that still cannot be started is one the system cannot run.
  return process.startDetached() ? 0 : ENOEXEC;
}

}  // namespace platform
