#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <xxhash.h>

// Whole files as bytes. Every failure raises EInOutError with the path and the system's reason.
namespace platform {

// Files larger than this are refused (EFBIG): no document, settings or language file comes near
// it, and reading one costs memory in proportion to its size.
inline constexpr std::uint64_t kMaxFileBytes = 1ull << 30;

// The running hash of a file's bytes in its stamp, in pieces as they are read or written; the
// pieces do not change it. It tells a changed file from the one read, not an attacker's
// collision: XXH3's 128 bits, many times quicker than a cryptographic hash, which costs more
// than reading a small document.
class StampHash {
 public:
  using Value = std::array<std::uint64_t, 2>;

  StampHash();
  StampHash(StampHash&&) noexcept = default;
  StampHash& operator=(StampHash&&) noexcept = default;

  void Add(std::string_view bytes);
  Value Result() const;

 private:
  struct Free {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
  };
  // The library's own allocation: its layout is no part of the shared library's interface.
  std::unique_ptr<XXH3_state_t, Free> state_;
};

// What a file held when it was read or written: whether it was there, its size and a hash of its
// bytes. Two stamps are equal when the file's content is the same. A read also gives the file's
// identity as FileIdentity tells it when the file was opened; it takes no part in the equality.
struct FileStamp {
  bool exists = false;
  std::uint64_t size = 0;
  StampHash::Value hash{};
  std::string identity;  // empty when not read
  friend bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.exists == b.exists && a.size == b.size && a.hash == b.hash;
  }
};

// What is at the native path now, without reading it, following links: its size, modification
// and change times in nanoseconds and its inode, as text; "-" when nothing is there.
std::string FileIdentity(const std::string& native);

// False when nothing is at the path. Only a regular file is read: a folder, a FIFO, a socket or
// a device raises ENotAFile at once and is never opened in a way that could wait or read without
// end. When reading fails part way, the bytes read so far are left in `bytes` before the error is
// raised. `stamp`, when given, describes what was read.
bool ReadWholeFile(std::string_view path, std::string& bytes, FileStamp* stamp = nullptr);

// A file that ReadFilesAhead read: `read` when it was a regular file, read whole with its stamp
// as ReadWholeFile gives it. Otherwise (nothing there, no regular file, an error, a file that grew
// while it was read, one larger than kMostBytesAhead) nothing is kept, and the caller reads it
// with ReadWholeFile, which raises what went wrong.
struct AheadRead {
  bool read = false;
  std::string bytes;
  FileStamp stamp;
};

// Larger files are left to the caller, so that the files read ahead at once take little memory.
inline constexpr std::uint64_t kMostBytesAhead = 64 * 1024;

// Reads many files at once on a few threads, in the order of the paths: opening and reading is
// most of what a library of thousands of small magazine files costs to open.
std::vector<AheadRead> ReadFilesAhead(const std::vector<std::string>& paths);

// Raises ENotAFile when the path names something other than a regular file; a regular file or
// nothing at all passes.
void CheckRegularFile(std::string_view path);

// The stamp of what is at the path now, read afresh by the rules of ReadWholeFile.
FileStamp StampOf(std::string_view path);

// Writes the bytes through a SafeFileWriter; the stamp of the file as written.
FileStamp WriteWholeFile(std::string_view path, std::string_view bytes);

// Replaces a file so that a failed save leaves the previous one whole: the bytes go to an unnamed
// file in the target's folder (O_TMPFILE; a named one where the file system has no unnamed
// files) that takes the old file's mode, and its owner and group where permitted; Commit links
// it in, renames it over the target and syncs the folder, so that a power cut cannot bring back
// the old name with an empty file. Nothing replaces the target before Commit, and a writer
// destroyed uncommitted leaves no file behind. A named file left by a killed save of this
// program is removed at the next save in that folder, once its process has ended.
//
// A link is followed, so that the document it names is replaced. A hard link is not kept: the
// path given gets the new file, and the other names keep the previous one, since only a rename
// keeps the document whole through any failure.
//
// In a folder where no file may be created, an existing target is refused with EReadOnlyFolder
// and left untouched: written in place, a save cut short by a crash or a power cut would leave
// it neither old nor new.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(std::string_view path);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  void Write(std::string_view bytes);
  // Puts the written bytes in place; the stamp of what the file now holds.
  FileStamp Commit();

 private:
  enum class Kind { Unnamed, Named };

  void LinkUnnamed();
  [[noreturn]] void Fail(int error);

  std::string path_;    // as given, for the errors
  std::string target_;  // native, a link followed
  std::string folder_;  // native, ending in "/"
  std::string temp_;    // the named file, while there is one
  int fd_ = -1;
  Kind kind_ = Kind::Unnamed;
  std::uint64_t written_ = 0;
  StampHash hash_;
};

// The start of the names of the named files that a save by the process makes in a folder.
std::string SaveFilePrefix(int pid);

// Creates an empty file (truncating one that is there). A FIFO or a device at the path is
// refused without waiting for a reader.
void CreateEmptyFile(std::string_view path);

}  // namespace platform
