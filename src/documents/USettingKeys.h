#pragma once

// Keys of the seven inherited settings, the same below a location and in a magazine document.
namespace setting_keys {

inline constexpr const char* kDictionary = "File.Dictionary";
inline constexpr const char* kCover = "File.Cover";
inline constexpr const char* kPage = "File.Page";
inline constexpr const char* kArticleDir = "Dir.Article";
inline constexpr const char* kDestinationDir = "Dir.Destination";
inline constexpr const char* kLayoutCss = "File.LayoutCSS";
inline constexpr const char* kDesignCss = "File.DesignCSS";

}  // namespace setting_keys
