#pragma once

#include <array>

#include "documents/SettingLevel.h"

// Document keys of the settings, and the table of the seven settings that pass down from the
// library to the selected location to the magazine.
namespace setting_keys {

// The same below a location and in a magazine document.
inline constexpr const char* kDictionary = "File.Dictionary";
inline constexpr const char* kCover = "File.Cover";
inline constexpr const char* kPage = "File.Page";
inline constexpr const char* kArticleDir = "Dir.Article";
inline constexpr const char* kDestinationDir = "Dir.Destination";
inline constexpr const char* kLayoutCss = "File.LayoutCSS";
inline constexpr const char* kDesignCss = "File.DesignCSS";
// Named by the magazine alone.
inline constexpr const char* kArticle = "File.Article";
inline constexpr const char* kDestination = "File.Destination";
// The library's defaults.
inline constexpr const char* kDefaultDictionary = "Default.File.Dictionary";
inline constexpr const char* kDefaultCover = "Default.File.Cover";
inline constexpr const char* kDefaultPage = "Default.File.Page";
inline constexpr const char* kDefaultArticleDir = "Default.Dir.Article";
inline constexpr const char* kDefaultDestinationDir = "Default.Dir.Destination";
inline constexpr const char* kDefaultLayoutCss = "Default.File.LayoutCSS";
inline constexpr const char* kDefaultDesignCss = "Default.File.DesignCSS";

}  // namespace setting_keys

enum class InheritedSetting { Dictionary, Cover, Page, Article, Destination, LayoutCSS, DesignCSS };

// What the engine does with a setting's effective path.
enum class PathUse {
  // Reads the file; without it the engine refuses to run or fails.
  RequiredFile,
  // Links the file from its page when one is named, there or not; an empty name leaves it out.
  OptionalFile,
  // Writes the file, creating its folder when it is missing.
  WrittenFile,
};

// The key of one part of a setting at each level, indexed by TSettingLevel (library, location,
// magazine); nullptr where the level has no key for the part and leaves it untouched.
using LevelKeys = std::array<const char*, 3>;

struct SettingRow {
  InheritedSetting setting;
  // What the setting is, in words, for messages and tests.
  const char* name;
  LevelKeys folderKeys;
  LevelKeys fileKeys;
  // The style sheets have no folder of their own: they lie in the destination folder, by the
  // same chain as the destination's, so that moving it moves all three.
  bool inDestinationFolder;
  PathUse use;
  // Row of the main window's argument grid, and the language key of its heading.
  int gridRow;
  const char* captionKey;

  const char* FolderKey(TSettingLevel level) const;
  const char* FileKey(TSettingLevel level) const;
};

// In grid order.
extern const std::array<SettingRow, 7> kInheritedSettings;

const SettingRow& SettingOf(InheritedSetting setting);
