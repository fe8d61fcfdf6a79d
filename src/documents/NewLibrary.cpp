#include "documents/NewLibrary.h"

#include <errno.h>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/LayoutSheet.h"
#include "documents/SettingKeys.h"
#include "documents/UTreeIniFile.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserFolders.h"
#include "settings/UIniFileReader.h"

using namespace setting_keys;

namespace {

// The library's own keys, stored as the documents store them: relative to the library folder,
// "\" between folders and a folder ending in "\".
struct Key {
  const char* key;
  const char* value;
};
constexpr Key kLibraryKeys[] = {
    {"Dir.Magazine", "magazine\\"},
    {"Dir.Skelton", "template\\"},
    {kDefaultDictionary, "dic\\dictionary.txt"},
    {kDefaultCover, "template\\cover.html"},
    {kDefaultPage, "template\\page.html"},
    {kDefaultLayoutCss, "layout.css"},
    {kDefaultDesignCss, "design.css"},
    {kDefaultArticleDir, "article\\"},
    {kDefaultDestinationDir, "public\\"},
};
const char* const kMagazineFile = "first.pmg";
const char* const kMagazinePath = "magazine\\first.pmg";
const char* const kArticleFile = "first.txt";
const char* const kDestinationFile = "first.html";
// The magazine's own keys besides these: present and empty, so that the library's defaults apply
// and the magazine dialog shows every row.
constexpr const char* kInheritedKeys[] = {kDictionary, kCover,      kPage,          kLayoutCss,
                                          kDesignCss,  kArticleDir, kDestinationDir};

// The starter files, each at the path that the settings above name and at its name in the
// starter folder.
constexpr std::pair<const char*, const char*> kStarterFiles[] = {
    {"dic\\dictionary.txt", "dic/dictionary.txt"}, {"template\\cover.html", "template/cover.html"},
    {"template\\page.html", "template/page.html"}, {"public\\design.css", "design.css"},
    {"article\\first.txt", "article/first.txt"},
};
const char* const kLayoutPath = "public\\layout.css";
// The layout editor's ten values as a first page has them.
const std::vector<std::pair<std::string, std::string>> kLayoutValues = {
    {"Upside", "16px"},      {"Leftside", "16px"},    {"Rightside", "16px"},
    {"Bottom", "16px"},      {"WidthLeft", "180px"},  {"WidthRight", "160px"},
    {"BelowHeader", "12px"}, {"AboveFooter", "12px"}, {"LeftMain", "16px"},
    {"RightMain", "16px"}};

// Writes the file, with the folders above it, unless something is there already.
void WriteUnlessThere(const std::string& path, std::string_view bytes) {
  if (platform::FileExists(path) || platform::DirectoryExists(path)) return;
  platform::WriteWithFolders(platform::NativePath(path), bytes);
}

std::string ReadStarter(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) throw platform::EInOutError(path, ENOENT);
  return bytes;
}

// The file name without its extension.
std::string BaseName(const std::string& path) {
  std::string name = platform::ExtractFileName(path);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

void WriteNewLibrary(const std::string& path, const std::string& starterFolder,
                     const std::string& skeletonFile) {
  if (platform::FileExists(path) || platform::DirectoryExists(path))
    throw platform::EError(MessageText("newlib_error_exists", {platform::ShownPath(path)}));
  // Everything is read before anything is written, so that a missing starter file makes nothing.
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [stored, starter] : kStarterFiles)
    files.emplace_back(stored, ReadStarter(starterFolder + starter));
  const std::optional<std::string> layout =
      layout_sheet::Fill(ReadStarter(skeletonFile), kLayoutValues);
  // Only a skeleton of many megabytes grows past the limit with these short values.
  if (!layout) throw platform::EInOutError(skeletonFile, EFBIG);
  files.emplace_back(kLayoutPath, *layout);

  const std::string folder = platform::ExtractFileDir(path);
  const std::string name = BaseName(path);
  TTreeIniFile magazine;
  magazine.WriteValue("Name", MessageText("newlib_magazine_name", {name}));
  magazine.WriteValue(kArticle, kArticleFile);
  magazine.WriteValue(kDestination, kDestinationFile);
  for (const char* key : kInheritedKeys) magazine.GetValues(key);
  files.emplace_back(kMagazinePath, magazine.SaveToText());

  TTreeIniFile library;
  library.WriteValue("Name", name);
  library.WriteValue("Description", "");
  for (const Key& key : kLibraryKeys) library.WriteValue(key.key, key.value);
  library.AddValue("File.Magazine", kMagazineFile);

  for (const auto& [stored, bytes] : files) WriteUnlessThere(folder + stored, bytes);
  // The library last: one that cannot be made leaves no library naming missing files, and a
  // second try keeps what the first one wrote.
  platform::WriteWithFolders(platform::NativePath(path), library.SaveToText());
}
