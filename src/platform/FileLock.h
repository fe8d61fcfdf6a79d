#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// An advisory lock (flock) on one or more files, held while the object lives; other processes
// that take the same lock wait their turn. The lock goes with the open descriptors, so a killed
// holder leaves none, and a child process that inherits copies of them holds it too.
class FileLock {
 public:
  // The lock on the native path, made with its folders when missing, or nullptr when another
  // holds it. Raises EInOutError when the file cannot be made or opened.
  static std::unique_ptr<FileLock> Try(const std::string& native);
  // Waits until the lock is free. A signal ends the wait with EInOutError (EINTR).
  static std::unique_ptr<FileLock> Wait(const std::string& native);
  // The locks on every one of the paths, taken in their order, as Try takes one: all of them,
  // or nullptr, holding none, when another holds any.
  static std::unique_ptr<FileLock> TryAll(const std::vector<std::string>& natives);

  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // The descriptors that hold the lock, each with close-on-exec.
  const std::vector<int>& Descriptors() const { return fds_; }

 private:
  FileLock() = default;
  // False when another holds the file's lock and `wait` is false.
  bool Take(const std::string& native, bool wait);

  std::vector<int> fds_;
};

}  // namespace platform
