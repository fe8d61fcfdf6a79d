#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <functional>

struct ChildOptions {
  // Run as the user and group 65534 when this process is root, which may write anything, so
  // that a permission is checked also where the tests run as root.
  bool unprivileged = false;
  // A child still running then is killed and the run fails: no test can hang.
  std::chrono::milliseconds deadline = std::chrono::seconds(20);
};

// Runs the body in a forked child and waits for it. The child's GoogleTest failures, an
// exception leaving the body, a crash and the deadline all make the result a failure that says
// which; use it as EXPECT_TRUE(RunInChild(...)). Files the body needs as the unprivileged user it
// creates itself.
::testing::AssertionResult RunInChild(const std::function<void()>& body, ChildOptions options = {});

// How a save run by SaveKilledPartWay ended.
enum class SaveEnd { Killed, Saved, Threw, Other };
void PrintTo(SaveEnd end, std::ostream* out);

// Runs the save in a forked process that is killed with SIGKILL at its first write that would
// take a file past `bytes` bytes, once the bytes before that are written: a kill part way through
// the save, at a point that does not depend on timing. Nothing of the process runs after it, no
// destructor and no handler. Run it inside RunInChild to save as user 65534.
SaveEnd SaveKilledPartWay(const std::function<void()>& save, rlim_t bytes);
