#include "platform/TextFile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <system_error>
#include <thread>

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/FileDescriptor.h"
#include "platform/Paths.h"

namespace platform {
namespace {

constexpr std::size_t kReadChunk = 65536;

// Named files of a save: the prefix, the host and the process, and a unique ending, so that a
// later save can tell a leftover of an ended process from a save in progress.
constexpr const char* kTempPrefix = ".pwb-save-";

const std::string& HostName() {
  static const std::string name = [] {
    std::array<char, 256> buffer{};
    if (gethostname(buffer.data(), buffer.size() - 1) != 0) return std::string("host");
    std::string text = buffer.data();
    for (char& c : text)
      if (c == '/' || c == '-') c = '_';
    return text;
  }();
  return name;
}

// Removes the named files of saves whose process, on this host, has ended. Such files are left
// only by a save killed between linking and renaming, so each folder is looked through once a
// run: saving thousands of files into one folder stays linear.
void RemoveLeftovers(const std::string& folder) {
  static std::set<std::string> cleaned;
  if (!cleaned.insert(folder).second) return;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string hostStart = std::string(kTempPrefix) + HostName() + "-";
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, hostStart.size()) != hostStart) continue;
    const std::string_view rest = name.substr(hostStart.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9) continue;
    pid_t pid = 0;
    for (char c : rest.substr(0, dash)) {
      if (c < '0' || c > '9') {
        pid = 0;
        break;
      }
      pid = pid * 10 + (c - '0');
    }
    if (pid <= 0 || pid == getpid()) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// Why a file of this type is not read; nullptr for a regular file.
const char* NotAFileReason(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a FIFO, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  return "not a regular file";
}

[[noreturn]] void RefuseNotAFile(const std::string& path, mode_t mode) {
  throw ENotAFile(path, S_ISDIR(mode) ? EISDIR : EINVAL, NotAFileReason(mode));
}

// A failed open: what is at the path when it is no file (a socket cannot be opened at all, a
// FIFO not for writing without a reader), else the system's reason.
[[noreturn]] void RaiseOpenError(const std::string& path, const std::string& native, int error) {
  struct stat st;
  if (::stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) RefuseNotAFile(path, st.st_mode);
  throw EInOutError(path, error);
}

std::string IdentityOf(const struct stat& st) {
  // Asked for every magazine and page of a build: formatted without streams or temporaries.
  std::string text;
  text.reserve(80);
  auto put = [&text](auto number, char after) {
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
    if (after != 0) text.push_back(after);
  };
  put(static_cast<long long>(st.st_size), ' ');
  put(static_cast<long long>(st.st_mtim.tv_sec), '.');
  put(static_cast<long long>(st.st_mtim.tv_nsec), ' ');
  put(static_cast<long long>(st.st_ctim.tv_sec), '.');
  put(static_cast<long long>(st.st_ctim.tv_nsec), ' ');
  put(static_cast<unsigned long long>(st.st_ino), 0);
  return text;
}

// The regular file at the path, open for reading, or -1 when nothing is there; `size`, when
// given, gets its size. Opening never waits: without O_NONBLOCK, opening a FIFO waits for a
// writer.
int OpenRegular(const std::string& path, std::uint64_t* size = nullptr,
                std::string* identity = nullptr) {
  if (path.empty()) return -1;
  const std::string native = NativePath(path);
  FileDescriptor fd(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return -1;
    RaiseOpenError(path, native, errno);
  }
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) throw EInOutError(path, errno);
  if (!S_ISREG(st.st_mode)) RefuseNotAFile(path, st.st_mode);
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) throw EInOutError(path, EFBIG);
  if (size != nullptr) *size = static_cast<std::uint64_t>(st.st_size);
  if (identity != nullptr) *identity = IdentityOf(st);
  return fd.Release();
}

// Reads to the end, handing each piece to `take`; a file that grows past the limit while it is
// read is refused like a larger one. `total` counts the bytes already read.
template <typename Take>
void ReadAll(int fd, const std::string& path, Take&& take, std::uint64_t total = 0) {
  std::array<char, kReadChunk> buffer;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EInOutError(path, errno);
    }
    if (n == 0) return;
    total += static_cast<std::uint64_t>(n);
    if (total > kMaxFileBytes) throw EInOutError(path, EFBIG);
    take(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
}

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EInOutError(path, errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// So that the rename survives a power cut. Some file systems cannot sync a folder; the rename
// then stands as their own write-back leaves it.
void SyncFolder(const std::string& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() >= 0) ::fsync(fd.Get());
}

// The new file takes the old one's mode, and its owner and group where permitted (root; a group
// the user belongs to), else the group alone, else the saving process's own; a new document the
// mode that the umask leaves. A group that is not the old one gets no more than everyone had, nor
// the setgid bit, so that a save by a user outside the group hands no one rights they had not
// (the system itself takes the setuid bit from a file written by another user). 0, or the
// system's error code.
int TakeOwnerAndMode(int fd, bool targetExists, const struct stat& target) {
  mode_t mode = 0666;
  if (targetExists) {
    mode = target.st_mode & 07777;
    if (::fchown(fd, target.st_uid, target.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), target.st_gid) != 0)
      mode &= ~(S_ISGID | (S_IRWXG & ~((mode & S_IRWXO) << 3)));
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// StampHash

StampHash::StampHash() : state_(XXH3_createState()) {
  if (state_ == nullptr || XXH3_128bits_reset(state_.get()) != XXH_OK) throw std::bad_alloc();
}

void StampHash::Add(std::string_view bytes) {
  // It fails only for a null state, which the constructor refuses.
  XXH3_128bits_update(state_.get(), bytes.data(), bytes.size());
}

StampHash::Value StampHash::Result() const {
  const XXH128_hash_t value = XXH3_128bits_digest(state_.get());
  return Value{value.high64, value.low64};
}

namespace {

// The first read of a file opened at `size` bytes asks for a byte more: a regular file that gives
// fewer bytes than asked has ended, so a file that has not grown needs no second read to find its
// end. The bytes read, or -1 with errno.
ssize_t ReadFirst(int fd, std::string& bytes, std::uint64_t size) {
  bytes.resize(static_cast<std::size_t>(size) + 1);
  ssize_t n;
  do {
    n = ::read(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  return n;
}

FileStamp StampOfBytes(std::string_view bytes, std::string identity) {
  StampHash hash;
  hash.Add(bytes);
  return FileStamp{true, bytes.size(), hash.Result(), std::move(identity)};
}

}  // namespace

bool ReadWholeFile(std::string_view path, std::string& bytes, FileStamp* stamp) {
  bytes.clear();
  const std::string pathText(path);
  std::uint64_t size = 0;
  std::string identity;
  FileDescriptor fd(OpenRegular(pathText, &size, stamp != nullptr ? &identity : nullptr));
  if (stamp != nullptr) *stamp = FileStamp();
  if (fd.Get() < 0) return false;
  // One that has grown is read on to its end.
  const ssize_t n = ReadFirst(fd.Get(), bytes, size);
  if (n < 0) {
    const int error = errno;
    bytes.clear();
    throw EInOutError(pathText, error);
  }
  bytes.resize(static_cast<std::size_t>(n));
  if (static_cast<std::uint64_t>(n) > kMaxFileBytes) throw EInOutError(pathText, EFBIG);
  if (static_cast<std::uint64_t>(n) > size)
    ReadAll(
        fd.Get(), pathText, [&bytes](std::string_view piece) { bytes.append(piece); },
        static_cast<std::uint64_t>(n));
  if (stamp != nullptr) *stamp = StampOfBytes(bytes, std::move(identity));
  return true;
}

namespace {

// The regular file at the path read whole, as ReadWholeFile reads it, without raising or telling
// anything: false leaves it to ReadWholeFile, which says what went wrong.
bool ReadQuietly(const std::string& path, AheadRead& out) {
  if (path.empty()) return false;
  const std::string native = NativePath(path);
  FileDescriptor fd(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st;
  if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > kMostBytesAhead)
    return false;
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  const ssize_t n = ReadFirst(fd.Get(), out.bytes, size);
  // A file that grew while it was read is read again on its own.
  if (n < 0 || static_cast<std::uint64_t>(n) > size) return false;
  out.bytes.resize(static_cast<std::size_t>(n));
  out.stamp = StampOfBytes(out.bytes, IdentityOf(st));
  out.read = true;
  return true;
}

}  // namespace

std::vector<AheadRead> ReadFilesAhead(const std::vector<std::string>& paths) {
  std::vector<AheadRead> reads(paths.size());
  std::atomic<std::size_t> next{0};
  const std::string codePage = CodePage();
  auto work = [&] {
    const CodePageScope callers(codePage);
    for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
      try {
        if (!ReadQuietly(paths[i], reads[i])) reads[i] = AheadRead();
      } catch (...) {
        reads[i] = AheadRead();
      }
    }
  };
  // A thread is worth its start for a few hundred files; beyond four, the threads mostly wait
  // for each other on the folder in the kernel.
  constexpr std::size_t kFilesPerThread = 256;
  constexpr std::size_t kMostThreads = 4;
  const std::size_t threads =
      std::min({kMostThreads, std::max<std::size_t>(1, std::thread::hardware_concurrency()),
                paths.size() / kFilesPerThread});
  std::vector<std::thread> helpers;
  helpers.reserve(threads);
  for (std::size_t i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (...) {
      break;  // no thread to be had: fewer threads read the rest
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  return reads;
}

std::string FileIdentity(const std::string& native) {
  struct stat st;
  if (native.empty() || ::stat(native.c_str(), &st) != 0) return "-";
  return IdentityOf(st);
}

std::string SaveFilePrefix(int pid) {
  return std::string(kTempPrefix) + HostName() + "-" + std::to_string(pid) + "-";
}

void CheckRegularFile(std::string_view path) {
  if (path.empty()) return;
  struct stat st;
  const std::string pathText(path);
  if (::stat(NativePath(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    RefuseNotAFile(pathText, st.st_mode);
}

FileStamp StampOf(std::string_view path) {
  const std::string pathText(path);
  FileDescriptor fd(OpenRegular(pathText));
  if (fd.Get() < 0) return FileStamp();
  StampHash hash;
  std::uint64_t size = 0;
  ReadAll(fd.Get(), pathText, [&](std::string_view piece) {
    hash.Add(piece);
    size += piece.size();
  });
  return FileStamp{true, size, hash.Result(), {}};
}

FileStamp WriteWholeFile(std::string_view path, std::string_view bytes) {
  SafeFileWriter writer(path);
  writer.Write(bytes);
  return writer.Commit();
}

// ---------------------------------------------------------------------------------------------
// SafeFileWriter

SafeFileWriter::SafeFileWriter(std::string_view path) : path_(path), target_(NativePath(path)) {
  // A link is followed, so that the document it names is the one replaced.
  if (char* real = ::realpath(target_.c_str(), nullptr)) {
    target_ = real;
    std::free(real);
  }
  const std::size_t slash = target_.rfind('/');
  folder_ = slash == std::string::npos ? std::string("./") : target_.substr(0, slash + 1);
  struct stat st;
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) RefuseNotAFile(path_, st.st_mode);
  // Renaming needs only the folder to be writable: a read-only document must refuse too.
  if (exists && ::access(target_.c_str(), W_OK) != 0) throw EInOutError(path_, errno);
  RemoveLeftovers(folder_);
  int error = EOPNOTSUPP;
  // Linking an unnamed file in goes through its entry in /proc.
  if (::access("/proc/self/fd", X_OK) == 0) {
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ < 0) error = errno;
  }
  // File systems without unnamed files, and kernels without O_TMPFILE (EISDIR), get a named one.
  if (fd_ < 0 && (error == EOPNOTSUPP || error == EISDIR || error == EINVAL)) {
    kind_ = Kind::Named;
    temp_ = folder_ + SaveFilePrefix(getpid()) + "XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) error = errno;
  }
  if (fd_ < 0) {
    temp_.clear();
    // Writing over the document itself would leave it broken if the save were cut short.
    if (exists && (error == EACCES || error == EPERM))
      throw EReadOnlyFolder(path_, error, FromNativePath(folder_));
    throw EInOutError(path_, error);
  }
  if (const int modeError = TakeOwnerAndMode(fd_, exists, st)) Fail(modeError);
}

SafeFileWriter::~SafeFileWriter() {
  if (fd_ < 0) return;
  ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

void SafeFileWriter::Write(std::string_view bytes) {
  try {
    WriteAll(fd_, bytes, path_);
  } catch (const EInOutError& e) {
    Fail(e.ErrorCode());
  }
  written_ += bytes.size();
  hash_.Add(bytes);
}

void SafeFileWriter::LinkUnnamed() {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
  const std::string start = folder_ + SaveFilePrefix(getpid());
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = start + std::to_string(counter++);
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp_ = std::move(name);
      return;
    }
    if (errno != EEXIST) Fail(errno);
  }
  Fail(EEXIST);
}

FileStamp SafeFileWriter::Commit() {
  if (::fsync(fd_) != 0) Fail(errno);
  if (kind_ == Kind::Unnamed) LinkUnnamed();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int error = errno;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    throw EInOutError(path_, error);
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp_.c_str());
    temp_.clear();
    throw EInOutError(path_, error);
  }
  temp_.clear();
  SyncFolder(folder_);
  return FileStamp{true, written_, hash_.Result(), {}};
}

void SafeFileWriter::Fail(int error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  throw EInOutError(path_, error);
}

void CreateEmptyFile(std::string_view path) {
  const std::string pathText(path);
  const std::string native = NativePath(path);
  FileDescriptor fd(::open(native.c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
  if (fd.Get() < 0) RaiseOpenError(pathText, native, errno);
  struct stat st;
  if (::fstat(fd.Get(), &st) == 0 && !S_ISREG(st.st_mode)) RefuseNotAFile(pathText, st.st_mode);
  if (::close(fd.Release()) != 0) throw EInOutError(pathText, errno);
}

}  // namespace platform
