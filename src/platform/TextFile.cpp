#include "platform/TextFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "platform/Errors.h"
#include "platform/FileDescriptor.h"
#include "platform/Paths.h"

namespace platform {
namespace {

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EInOutError(path, errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

bool ReadWholeFile(std::string_view path, std::string& bytes) {
  bytes.clear();
  if (!FileExists(path)) return false;
  std::string pathText(path);
  FileDescriptor fd(::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) throw EInOutError(pathText, errno);
  struct stat st;
  if (fstat(fd.Get(), &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  std::array<char, 65536> buffer;
  for (;;) {
    ssize_t n = ::read(fd.Get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EInOutError(pathText, errno);
    }
    if (n == 0) break;
    bytes.append(buffer.data(), static_cast<size_t>(n));
  }
  return true;
}

void WriteWholeFile(std::string_view path, std::string_view bytes) {
  SafeFileWriter writer(path);
  writer.Write(bytes);
  writer.Commit();
}

SafeFileWriter::SafeFileWriter(std::string_view path) : path_(path), target_(NativePath(path)) {
  // A link is followed, so that the document it names is the one replaced.
  if (char* real = ::realpath(target_.c_str(), nullptr)) {
    target_ = real;
    std::free(real);
  }
  // Renaming needs only the folder to be writable: a read-only document must refuse too.
  if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0)
    throw EInOutError(path_, errno);
  temp_ = target_.substr(0, target_.rfind('/') + 1) + ".pwb-save-XXXXXX";
  FileDescriptor fd(::mkostemp(temp_.data(), O_CLOEXEC));
  if (fd.Get() < 0) throw EInOutError(path_, errno);
  struct stat st;
  mode_t mode = 0666;
  if (stat(target_.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  if (fchmod(fd.Get(), mode) != 0) {
    int error = errno;
    ::unlink(temp_.c_str());
    throw EInOutError(path_, error);
  }
  fd_ = fd.Release();
}

SafeFileWriter::~SafeFileWriter() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temp_.c_str());
}

void SafeFileWriter::Write(std::string_view bytes) { WriteAll(fd_, bytes, path_); }

void SafeFileWriter::Commit() {
  if (fsync(fd_) != 0) throw EInOutError(path_, errno);
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    int error = errno;
    ::unlink(temp_.c_str());
    throw EInOutError(path_, error);
  }
}

void CreateEmptyFile(std::string_view path) {
  std::string pathText(path);
  FileDescriptor fd(
      ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.Get() < 0) throw EInOutError(pathText, errno);
  if (::close(fd.Release()) != 0) throw EInOutError(pathText, errno);
}

}  // namespace platform
