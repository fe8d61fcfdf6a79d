#include "settings/RecentLibraries.h"

#include <algorithm>
#include <optional>

#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserFolders.h"

namespace {

constexpr const char* kStoreFile = "recent_libraries";

// A path that the code page cannot hold now cannot be checked; it stays until it can.
bool Gone(const std::string& native) {
  std::optional<std::string> path = platform::FromNativePathExact(native);
  return path && !platform::FileExists(*path);
}

}  // namespace

std::string RecentLibraries::StorePath() const {
  return storePath_.empty() ? platform::ProgramConfigFolder() + kStoreFile : storePath_;
}

std::vector<std::string> RecentLibraries::Read() const {
  std::string bytes;
  platform::ReadWholeFile(platform::CodePagePath(StorePath()), bytes);
  std::vector<std::string> paths;
  for (size_t start = 0; start < bytes.size();) {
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
  if (gone == paths.end()) return paths;
  paths.erase(gone, paths.end());
  Write(paths);
  return paths;
}

void RecentLibraries::Add(const std::string& native) const {
  if (native.empty() || native.find_first_of("\r\n") != std::string::npos) return;
  std::vector<std::string> paths = Read();
  std::erase(paths, native);
  paths.insert(paths.begin(), native);
  if (paths.size() > kMost) paths.resize(kMost);
  Write(paths);
}
