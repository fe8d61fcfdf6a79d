#include "platform/Process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/FileDescriptor.h"

extern char** environ;

namespace platform {
namespace {

// What every engine gets, whatever this program did to its own signals: a process group of its
// own, standard input from /dev/null, no blocked signals, and the default action of SIGPIPE.
class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    Keep(posix_spawnattr_setsigmask(&attributes_, &signalSet));
    sigaddset(&signalSet, SIGPIPE);
    Keep(posix_spawnattr_setsigdefault(&attributes_, &signalSet));
    Keep(posix_spawnattr_setflags(
        &attributes_, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                         POSIX_SPAWN_SETPGROUP)));
    Keep(posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  void SendOutputTo(int fd) {
    Keep(posix_spawn_file_actions_adddup2(&actions_, fd, STDOUT_FILENO));
    Keep(posix_spawn_file_actions_adddup2(&actions_, fd, STDERR_FILENO));
  }
  void ChangeDirectory(const std::string& folder) {
    Keep(posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str()));
  }

  // 0 and the child's id, or the system's error code (exec failures included). The program is
  // found here, before the child changes its folder; argv[0] stays as given.
  int Spawn(const std::vector<std::string>& argv, pid_t& pid) {
    if (error_ != 0) return error_;
    if (argv.empty() || argv[0].empty()) return EINVAL;
    const std::string program = FindProgram(argv[0]);
    if (program.empty()) return ENOENT;
    std::vector<char*> pointers;
    for (const std::string& argument : argv)
      pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return posix_spawn(&pid, program.c_str(), &actions_, &attributes_, pointers.data(), environ);
  }

 private:
  void Keep(int error) {
    if (error_ == 0) error_ = error;
  }

  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
  int error_ = 0;
};

}  // namespace

// Follows a started child until it has ended, keeping the head of what it prints and reading the
// rest away so that it never blocks on a full pipe. A stopped child's group is signalled, and the
// wait goes on until the group has let go of the pipe or has been killed.
class ChildWatch {
 public:
  // `writeCopy` is this program's copy of the pipe's write end, or -1.
  ChildWatch(int outputFd, int writeCopy, pid_t pid, size_t logBytes)
      : outputFd_(outputFd),
        writeCopy_(writeCopy),
        pid_(pid),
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

  bool WatchesExit() const { return exitFd_.Get() >= 0; }
  // Without a process descriptor (an old kernel), the end of the output marks the end.
  bool Ended() const { return exited_ || (!WatchesExit() && outputClosed_); }
  // A stopped run also waits for the rest of its group, up to the kill.
  bool Done() const { return Ended() && (!stopped_ || outputClosed_ || killed_); }
  bool Stopped() const { return stopped_; }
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

  // The notifiers and the kill timer, made once; they call Wake from the event loop only.
  void Follow() {
    if (outputNotifier_) return;
    outputNotifier_ = std::make_unique<QSocketNotifier>(outputFd_, QSocketNotifier::Read);
    outputNotifier_->setEnabled(!outputClosed_);
    QObject::connect(outputNotifier_.get(), &QSocketNotifier::activated, [this] {
      ReadOnce();
      outputNotifier_->setEnabled(!outputClosed_);
      Wake();
    });
    if (WatchesExit()) {
      exitNotifier_ = std::make_unique<QSocketNotifier>(exitFd_.Get(), QSocketNotifier::Read);
      exitNotifier_->setEnabled(!exited_);
      QObject::connect(exitNotifier_.get(), &QSocketNotifier::activated, [this] {
        exited_ = true;
        exitNotifier_->setEnabled(false);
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

RunningProcess::RunningProcess(int readEnd, int writeEnd, int pid, size_t logBytes)
    : readEnd_(readEnd),
      pid_(pid),
      logBytes_(logBytes),
      watch_(std::make_unique<ChildWatch>(readEnd, writeEnd, pid, logBytes)) {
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
  return run;
}

std::unique_ptr<RunningProcess> StartProcess(const std::vector<std::string>& argv,
                                             const std::string& workingDir, size_t logBytes,
                                             ProcessRun& failure) {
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
  SpawnSettings settings;
  settings.SendOutputTo(writeEnd.Get());
  if (!workingDir.empty()) settings.ChangeDirectory(workingDir);
  pid_t pid = 0;
  int error = settings.Spawn(argv, pid);
  if (error != 0) {
    if (first) AdoptOrphans(false);
    failure.outcome = ProcessRun::Outcome::NotStarted;
    failure.errorCode = error;
    return nullptr;
  }
  const int write = writeEnd.Release();
  return std::unique_ptr<RunningProcess>(
      new RunningProcess(readEnd.Release(), write, pid, logBytes));
}

void WaitForAny(const std::vector<RunningProcess*>& processes) {
  if (processes.empty()) return;
  std::vector<ChildWatch*> watches;
  for (RunningProcess* process : processes) watches.push_back(process->watch_.get());
  WaitInEventLoop(watches);
}

ProcessRun RunProcess(const std::vector<std::string>& argv, const std::string& workingDir,
                      size_t logBytes) {
  ProcessRun failure;
  std::unique_ptr<RunningProcess> process = StartProcess(argv, workingDir, logBytes, failure);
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
