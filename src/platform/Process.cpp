#include "platform/Process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/FileDescriptor.h"

extern char** environ;

namespace platform {
namespace {

// What every child gets, whatever this program did to its own signals: standard input from
// /dev/null, no blocked signals, and the default action of SIGPIPE.
class SpawnSettings {
 public:
  explicit SpawnSettings(int extraFlags) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    Keep(posix_spawnattr_setsigmask(&attributes_, &signalSet));
    sigaddset(&signalSet, SIGPIPE);
    Keep(posix_spawnattr_setsigdefault(&attributes_, &signalSet));
    Keep(posix_spawnattr_setflags(
        &attributes_,
        static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extraFlags)));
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

// Follows a started child until it has ended, keeping the head of what it prints and reading the
// rest away so that it never blocks on a full pipe.
class ChildWatch {
 public:
  ChildWatch(int outputFd, pid_t pid)
      : outputFd_(outputFd), exitFd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}

  void WaitInEventLoop() {
    QEventLoop loop;
    QSocketNotifier outputNotifier(outputFd_, QSocketNotifier::Read);
    QObject::connect(&outputNotifier, &QSocketNotifier::activated, [&] {
      ReadOnce();
      outputNotifier.setEnabled(!outputClosed_);
      if (Ended()) loop.quit();
    });
    std::optional<QSocketNotifier> exitNotifier;
    if (WatchesExit()) {
      exitNotifier.emplace(exitFd_.Get(), QSocketNotifier::Read);
      QObject::connect(&*exitNotifier, &QSocketNotifier::activated, [&] {
        exited_ = true;
        loop.quit();
      });
    }
    loop.exec();
  }

  // Waits without the event loop, at most the time given (-1: until the end).
  void WaitBlocking(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!Ended()) {
      std::array<pollfd, 2> watched{
          {{outputClosed_ ? -1 : outputFd_, POLLIN, 0}, {exitFd_.Get(), POLLIN, 0}}};
      int ready = poll(watched.data(), watched.size(), static_cast<int>(deadline.remainingTime()));
      if (ready == 0) return;
      if (ready < 0) {
        if (errno == EINTR) continue;
        return;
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

  bool WatchesExit() const { return exitFd_.Get() >= 0; }
  // Without a process descriptor (an old kernel), the end of the output marks the end.
  bool Ended() const { return exited_ || (!WatchesExit() && outputClosed_); }
  bool Printed() const { return printed_; }
  std::string Output() const { return kept_.substr(0, kept_.find('\0')); }
  bool Cut() const { return total_ > kept_.size() || kept_.find('\0') != std::string::npos; }

 private:
  // Enough for the largest pipe an unprivileged process can have.
  static constexpr int kFinalReads = 16;

  // One read; false when the pipe held nothing.
  bool ReadOnce() {
    if (outputClosed_) return false;
    ssize_t n;
    do {
      n = ::read(outputFd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
      printed_ = true;
      total_ += static_cast<size_t>(n);
      size_t room = kKeptOutputBytes - kept_.size();
      kept_.append(buffer_.data(), std::min(room, static_cast<size_t>(n)));
      return true;
    }
    if (n == 0 || errno != EAGAIN) outputClosed_ = true;
    return false;
  }

  int outputFd_;
  FileDescriptor exitFd_;
  bool exited_ = false;
  bool outputClosed_ = false;
  bool printed_ = false;
  size_t total_ = 0;
  std::string kept_;
  std::array<char, 65536> buffer_;
};

constexpr int kFirstWaitMs = 5;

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

ProcessRun RunProcess(const std::vector<std::string>& argv, const std::string& workingDir) {
  ProcessRun run;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    run.outcome = ProcessRun::Outcome::NoPipe;
    run.errorCode = errno;
    return run;
  }
  FileDescriptor readEnd(ends[0]);
  FileDescriptor writeEnd(ends[1]);
  if (fcntl(readEnd.Get(), F_SETFL, O_NONBLOCK) != 0) {
    run.outcome = ProcessRun::Outcome::NoPipe;
    run.errorCode = errno;
    return run;
  }

  SpawnSettings settings(0);
  settings.SendOutputTo(writeEnd.Get());
  if (!workingDir.empty()) settings.ChangeDirectory(workingDir);
  pid_t pid = 0;
  int error = settings.Spawn(argv, pid);
  if (error != 0) {
    run.outcome = ProcessRun::Outcome::NotStarted;
    run.errorCode = error;
    return run;
  }

  // On the heap: its read buffer is large for a stack that nested event loops deepen.
  auto watch = std::make_unique<ChildWatch>(readEnd.Get(), pid);
  // While the exit is watched, this copy of the write end keeps the pipe from ever signalling
  // its end, which would cost each run one more wake-up; otherwise that end marks the run's end.
  if (!watch->WatchesExit()) writeEnd.Close();
  // Most engine runs are short: a few milliseconds of waiting that no window notices spare
  // them the event loop's cost. The blocking wait after the loop serves when the loop has stopped
  // early or cannot run, as while the application quits.
  watch->WaitBlocking(kFirstWaitMs);
  if (!watch->Ended()) watch->WaitInEventLoop();
  watch->WaitBlocking(-1);
  watch->DrainRest();
  TakeEnd(pid, run);
  run.printed = watch->Printed();
  run.output = watch->Output();
  run.cut = watch->Cut();
  return run;
}

int StartDetached(const std::vector<std::string>& argv) {
  SpawnSettings settings(POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int error = settings.Spawn(argv, pid);
  if (error != 0) return error;
  try {
    std::thread([pid] {
      int status;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread to reap it, the ended child stays a zombie until this program ends.
  }
  return 0;
}

}  // namespace platform
