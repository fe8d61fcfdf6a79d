/*
 * Opens or creates each lock file, takes an exclusive flock on it and gathers the descriptors in
 * one object, whose destructor closes them. The files themselves stay on disk.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Errors.h"
#include "platform/FileDescriptor.h"
#include "platform/Paths.h"
#include "platform/UserFolders.h"

namespace platform {

std::unique_ptr<FileLock> FileLock::Try(const std::string& native) { return TryAll({native}); }

std::unique_ptr<FileLock> FileLock::Wait(const std::string& native) {
  std::unique_ptr<FileLock> lock(new FileLock);
  lock->Take(native, true);
  return lock;
}

std::unique_ptr<FileLock> FileLock::TryAll(const std::vector<std::string>& natives) {
  std::unique_ptr<FileLock> lock(new FileLock);
  // On a refusal the unfinished object is destroyed, which closes the descriptors taken so far. A
  // path listed twice is refused too, since flock sets two separate opens of one file against each
  // other.
  for (const std::string& native : natives)
    if (!lock->Take(native, false)) return nullptr;
  return lock;
}

FileLock::~FileLock() {
  for (int fd : fds_) ::close(fd);
}

bool FileLock::Take(const std::string& native, bool wait) {
  auto openFile = [&native] {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    return ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  };
  int opened = openFile();
  // The folders are made only when they are missing: a build takes a lock for every page.
  const size_t slash = native.rfind('/');
  if (opened < 0 && errno == ENOENT && slash != std::string::npos && slash > 0) {
    ForceDirectories(native.substr(0, slash));
    opened = openFile();
  }
  if (opened < 0) throw EInOutError(FromNativePath(native), errno);
  FileDescriptor fd(opened);
  // Room is made before the descriptor is released, so push_back cannot throw and leave it without
  // an owner.
  fds_.reserve(fds_.size() + 1);
  if (::flock(fd.Get(), LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) {
    fds_.push_back(fd.Release());
    return true;
  }
  if (errno == EWOULDBLOCK && !wait) return false;
  throw EInOutError(FromNativePath(native), errno);
}

}  // namespace platform
