/*
 * Runs a test's code in a forked child and turns the way it ended into a result for the parent.
 * Both entry points poll waitpid without blocking, and kill and reap a child that passes its
 * deadline. The child leaves through _exit and never returns into the test program, so its exit
 * status or signal is all that the parent learns from it.
 */
#include "ChildProcess.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <thread>

namespace {

constexpr uid_t kNobody = 65534;

// Exit statuses of the child beside 0 and the failures of its checks (1).
constexpr int kThrew = 2;
constexpr int kNoPrivilegeDrop = 3;

void KillSelf(int) { kill(getpid(), SIGKILL); }

[[noreturn]] void RunChild(const std::function<void()>& body, bool unprivileged) {
  // The user is changed last, because without root the process could no longer change its groups.
  if (unprivileged && geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
    _exit(kNoPrivilegeDrop);
  }
  int status = 0;
  try {
    body();
    status = ::testing::Test::HasFailure() ? 1 : 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "exception in the child: %s\n", error.what());
    status = kThrew;
  } catch (...) {
    status = kThrew;
  }
  // _exit does not flush stdio, so the child's failure messages would be lost without this.
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace

::testing::AssertionResult RunInChild(const std::function<void()>& body, ChildOptions options) {
  // Output still buffered at the fork would be copied into the child and printed twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return ::testing::AssertionFailure() << "fork failed";
  if (pid == 0) RunChild(body, options.unprivileged);

  const auto end = std::chrono::steady_clock::now() + options.deadline;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return ::testing::AssertionFailure() << "the child was lost";
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return ::testing::AssertionFailure()
             << "the child did not end within " << options.deadline.count() << " ms";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFSIGNALED(status))
    return ::testing::AssertionFailure() << "the child ended by signal " << WTERMSIG(status);
  switch (WEXITSTATUS(status)) {
    case 0:
      return ::testing::AssertionSuccess();
    case kThrew:
      return ::testing::AssertionFailure() << "an exception left the child's body";
    case kNoPrivilegeDrop:
      return ::testing::AssertionFailure() << "the child could not become user 65534";
    default:
      return ::testing::AssertionFailure() << "a check failed in the child (see above)";
  }
}

void PrintTo(SaveEnd end, std::ostream* out) {
  static const char* const kNames[] = {"killed", "saved", "threw", "other"};
  *out << kNames[static_cast<int>(end)];
}

SaveEnd SaveKilledPartWay(const std::function<void()>& save, rlim_t bytes) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return SaveEnd::Other;
  if (pid == 0) {
    // The write past the limit raises SIGXFSZ before it writes anything.
    struct sigaction action {};
    action.sa_handler = KillSelf;
    sigaction(SIGXFSZ, &action, nullptr);
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered. With 100 bytes, a write of 80 at offset 60 stores 40, and
    // the next one raises the signal.
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    try {
      save();
    } catch (...) {
      _exit(kThrew);
    }
    _exit(0);
  }
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return SaveEnd::Other;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (done < 0) return SaveEnd::Other;
  // A child killed at the deadline has already returned Other above, so SIGKILL here comes from
  // KillSelf at the limit.
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGKILL ? SaveEnd::Killed : SaveEnd::Other;
  if (WEXITSTATUS(status) == 0) return SaveEnd::Saved;
  return WEXITSTATUS(status) == kThrew ? SaveEnd::Threw : SaveEnd::Other;
}
