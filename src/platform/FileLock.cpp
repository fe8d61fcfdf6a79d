#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/UserFolders.h"

namespace platform {

std::unique_ptr<FileLock> FileLock::Try(const std::string& native) { return Take(native, false); }

std::unique_ptr<FileLock> FileLock::Wait(const std::string& native) { return Take(native, true); }

std::unique_ptr<FileLock> FileLock::Take(const std::string& native, bool wait) {
  auto openFile = [&native] {
    return ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  };
  int fd = openFile();
  // The folders are made only when they are missing: a build takes a lock for every page.
  const size_t slash = native.rfind('/');
  if (fd < 0 && errno == ENOENT && slash != std::string::npos && slash > 0) {
    ForceDirectories(native.substr(0, slash));
    fd = openFile();
  }
  if (fd < 0) throw EInOutError(FromNativePath(native), errno);
  auto lock = std::make_unique<FileLock>(fd);
  if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return lock;
  if (errno == EWOULDBLOCK && !wait) return nullptr;
  throw EInOutError(FromNativePath(native), errno);
}

}  // namespace platform
