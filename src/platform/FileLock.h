#pragma once

#include <memory>
#include <string>

#include "platform/FileDescriptor.h"

namespace platform {

// An advisory lock (flock) on a file, held while the object lives; other processes that take
// the same lock wait their turn. The lock goes with the process, so a killed holder leaves none.
class FileLock {
 public:
  // The lock on the native path, made with its folders when missing, or nullptr when another
  // holds it. Raises EInOutError when the file cannot be made or opened.
  static std::unique_ptr<FileLock> Try(const std::string& native);
  // Waits until the lock is free. A signal ends the wait with EInOutError (EINTR).
  static std::unique_ptr<FileLock> Wait(const std::string& native);

  explicit FileLock(int fd) : fd_(fd) {}

 private:
  static std::unique_ptr<FileLock> Take(const std::string& native, bool wait);

  FileDescriptor fd_;
};

}  // namespace platform
