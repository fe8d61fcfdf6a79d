#include "settings/RecentLibraries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string_view>

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/FileDescriptor.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserFolders.h"

namespace {

constexpr const char* kStoreFile = "recent_libraries";
constexpr const char* kLocationsSuffix = "_locations";

bool HasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

// No path that the system opens is longer, nor a location's name in any library made by hand; a
// longer line is read as none, so that a file of any shape costs little to read.
constexpr std::size_t kLongestLine = 64 * 1024;
constexpr std::size_t kReadPiece = 64 * 1024;
// Room for both lines of every entry at their longest; what lies beyond is never read, so that
// no file, however large, holds up the start.
constexpr std::size_t kMostBytes = 2 * RecentLibraries::kMost * (kLongestLine + 1);

// Hands each line of the native file to `take`, without its line break, until `take` returns
// false, the file ends or kMostBytes have been read; a line longer than kLongestLine comes as
// nothing. Only one piece of the file and one line are held at a time. A file that is not there
// has no lines.
template <typename Take>
void ReadLines(const std::string& native, Take take) {
  const std::string path = platform::CodePagePath(native);
  // A FIFO or a device is refused before it is opened, and never waited for.
  platform::CheckRegularFile(path);
  platform::FileDescriptor fd(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return;
    throw platform::EInOutError(path, errno);
  }
  std::array<char, kReadPiece> piece;
  std::string line;
  bool tooLong = false;
  for (std::size_t read = 0; read < kMostBytes;) {
    const ssize_t n = ::read(fd.Get(), piece.data(), std::min(piece.size(), kMostBytes - read));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw platform::EInOutError(path, errno);
    // The last line counts without a line break only where the file ends.
    if (n == 0) {
      if (tooLong || !line.empty())
        take(tooLong ? std::nullopt : std::optional<std::string_view>(line));
      return;
    }
    read += static_cast<std::size_t>(n);
    for (std::string_view rest(piece.data(), static_cast<std::size_t>(n)); !rest.empty();) {
      const std::size_t end = rest.find('\n');
      const std::string_view part = rest.substr(0, end);
      tooLong = tooLong || line.size() + part.size() > kLongestLine;
      if (tooLong)
        line.clear();
      else
        line.append(part);
      if (end == std::string_view::npos) break;
      if (!take(tooLong ? std::nullopt : std::optional<std::string_view>(line))) return;
      line.clear();
      tooLong = false;
      rest.remove_prefix(end + 1);
    }
  }
}

// A path that the code page cannot hold now cannot be checked; it stays until it can.
bool Gone(const std::string& native) {
  std::optional<std::string> path = platform::FromNativePathExact(native);
  return path && !platform::FileExists(*path);
}

}  // namespace

std::string RecentLibraries::StorePath() const {
  return storePath_.empty() ? platform::ProgramStateFolder() + kStoreFile : storePath_;
}

std::string RecentLibraries::ReadPath(const std::string& suffix) const {
  const std::string store = StorePath() + suffix;
  struct stat st;
  if (!storePath_.empty() || ::stat(store.c_str(), &st) == 0 || errno != ENOENT) return store;
  // Earlier versions kept the stores in the configuration folder: read there until the first
  // write here, so that the lists outlive the move.
  return platform::ProgramConfigFolder() + kStoreFile + suffix;
}

std::vector<std::string> RecentLibraries::Read() const {
  std::vector<std::string> paths;
  ReadLines(ReadPath(""), [&](std::optional<std::string_view> line) {
    if (line && !line->empty()) paths.emplace_back(*line);
    return paths.size() < kMost;
  });
  return paths;
}

void RecentLibraries::Write(const std::vector<std::string>& paths) const {
  std::string bytes;
  for (const std::string& path : paths) bytes += path + '\n';
  platform::WriteWithFolders(StorePath(), bytes);
}

std::vector<std::string> RecentLibraries::Existing() const {
  std::vector<std::string> paths = Read();
  const auto gone = std::remove_if(paths.begin(), paths.end(), Gone);
  // With nothing gone the file is not rewritten, so a plain look at the list needs no write
  // access.
  if (gone == paths.end()) return paths;
  paths.erase(gone, paths.end());
  Write(paths);
  return paths;
}

void RecentLibraries::Add(const std::string& native) const {
  if (native.empty() || HasLineBreak(native)) return;
  std::vector<std::string> paths = Read();
  // Removing the path before inserting it keeps the list free of a second copy: adding c to a, b,
  // c gives c, a, b.
  std::erase(paths, native);
  paths.insert(paths.begin(), native);
  if (paths.size() > kMost) paths.resize(kMost);
  Write(paths);
}

std::string RecentLibraries::LocationsPath() const { return StorePath() + kLocationsSuffix; }

std::vector<std::pair<std::string, std::string>> RecentLibraries::ReadLocations() const {
  std::vector<std::pair<std::string, std::string>> entries;
  // Two lines an entry, the first kMost entries; one with a line too long to read is left out.
  std::optional<std::string> path;
  std::size_t lines = 0;
  ReadLines(ReadPath(kLocationsSuffix), [&](std::optional<std::string_view> line) {
    if (lines++ % 2 == 0)
      path = line;
    else if (path && line)
      entries.emplace_back(std::move(*path), *line);
    return lines < 2 * kMost;
  });
  return entries;
}

std::string RecentLibraries::LocationOf(const std::string& native) const {
  for (const auto& [path, name] : ReadLocations())
    if (path == native) return name;
  return std::string();
}

void RecentLibraries::KeepLocation(const std::string& native, const std::string& name) const {
  if (native.empty() || name.empty() || HasLineBreak(native) || HasLineBreak(name)) return;
  std::vector<std::pair<std::string, std::string>> entries = ReadLocations();
  // The same choice made again leaves both files unread or unwritten beyond this point.
  if (!entries.empty() && entries.front() == std::make_pair(native, name)) return;
  // Only the libraries that the list still offers keep theirs.
  const std::vector<std::string> listed = Read();
  if (std::find(listed.begin(), listed.end(), native) == listed.end()) return;
  // Drops this library's old entry, which the new one replaces, and the entries of libraries that
  // have since left the list.
  std::erase_if(entries, [&](const auto& entry) {
    return entry.first == native ||
           std::find(listed.begin(), listed.end(), entry.first) == listed.end();
  });
  entries.insert(entries.begin(), {native, name});
  std::string bytes;
  for (const auto& [path, location] : entries) bytes += path + '\n' + location + '\n';
  platform::WriteWithFolders(LocationsPath(), bytes);
}
