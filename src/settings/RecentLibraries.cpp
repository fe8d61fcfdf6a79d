/*
 * Stores the recent libraries and their last locations in two small text files, the second named
 * after the first with a suffix. Each operation reads its file afresh and, when something changes,
 * writes it back whole; the object itself holds just an optional path. The list decides what the
 * second file may keep, so Add must come before KeepLocation for a new library.
 */
#include "settings/RecentLibraries.h"

#include <algorithm>
#include <optional>

#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserFolders.h"

namespace {

constexpr const char* kStoreFile = "recent_libraries";
constexpr const char* kLocationsSuffix = "_locations";

bool HasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

// A path that the code page cannot hold now cannot be checked; it stays until it can.
bool Gone(const std::string& native) {
  std::optional<std::string> path = platform::FromNativePathExact(native);
  return path && !platform::FileExists(*path);
}

}  // namespace

std::string RecentLibraries::StorePath() const {
  // With no path given, the configuration folder is looked up at each call, which raises EError
  // when no home folder is known.
  return storePath_.empty() ? platform::ProgramConfigFolder() + kStoreFile : storePath_;
}

std::vector<std::string> RecentLibraries::Read() const {
  std::string bytes;
  // The result is not needed: a file that is not there leaves no bytes, and so an empty list.
  platform::ReadWholeFile(platform::CodePagePath(StorePath()), bytes);
  std::vector<std::string> paths;
  for (size_t start = 0; start < bytes.size();) {
    // A last line without a line break ends at the end of the text. Blank lines are skipped, so
    // "/a\n\n/b" reads as "/a" and "/b".
    size_t end = std::min(bytes.find('\n', start), bytes.size());
    if (end > start && paths.size() < kMost) paths.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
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
  std::string bytes;
  platform::ReadWholeFile(platform::CodePagePath(LocationsPath()), bytes);
  std::vector<std::string> lines;
  for (size_t start = 0; start < bytes.size();) {
    const size_t end = std::min(bytes.find('\n', start), bytes.size());
    // Blank lines are kept here, unlike in Read: paths and names are told apart by position alone,
    // and dropping a line would pair each later path with the wrong text.
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::pair<std::string, std::string>> entries;
  // A path left at the end without its name line is dropped.
  for (size_t i = 0; i + 1 < lines.size() && entries.size() < kMost; i += 2)
    entries.emplace_back(lines[i], lines[i + 1]);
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
