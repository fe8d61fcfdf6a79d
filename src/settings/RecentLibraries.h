#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The libraries that the user opened last, newest first, kept per user in the state folder, one
// a line. Paths are native, as the file system spells them, since the code page of
// the settings may differ from one run to the next. The stores are read only as far as the
// entries they hold, and in pieces, whatever their size.
class RecentLibraries {
 public:
  static constexpr std::size_t kMost = 8;

  // The user's list, found at each use in the state folder (StorePath).
  RecentLibraries() = default;
  // The list in the given file, native.
  explicit RecentLibraries(std::string storePath) : storePath_(std::move(storePath)) {}

  std::string StorePath() const;
  // The libraries that are still there; those that are gone leave the stored list.
  std::vector<std::string> Existing() const;
  // Puts the library first: the same path listed before moves up, and the oldest beyond kMost
  // falls off. A path with a line break cannot be listed and is left out.
  void Add(const std::string& native) const;

  // The location chosen last in the library, or empty text; kept beside the list, for the
  // libraries listed.
  std::string LocationOf(const std::string& native) const;
  // Keeps the name as the library's location chosen last, when the library is listed. A path or
  // name with a line break, or an empty one, is left out.
  void KeepLocation(const std::string& native, const std::string& name) const;

 private:
  // The store of the suffix to read: the one that StorePath names, or for the user's list, while
  // that is missing, the one of the configuration folder.
  std::string ReadPath(const std::string& suffix) const;
  std::vector<std::string> Read() const;
  void Write(const std::vector<std::string>& paths) const;
  // Each library with its location: two lines, the path and the name.
  std::string LocationsPath() const;
  std::vector<std::pair<std::string, std::string>> ReadLocations() const;

  std::string storePath_;
};
