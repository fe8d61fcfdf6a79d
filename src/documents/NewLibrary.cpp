#include "documents/NewLibrary.h"

#include <errno.h>

#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/LayoutSheet.h"
#include "documents/LibraryCodePage.h"
#include "documents/SettingKeys.h"
#include "documents/UTreeIniFile.h"
#include "platform/CodePage.h"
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
const char* const kDirMagazine = "Dir.Magazine";
const char* const kMagazineFolder = "magazine\\";
const char* const kFileMagazine = "File.Magazine";
constexpr Key kLibraryKeys[] = {
    {kDirMagazine, kMagazineFolder},
    {"Dir.Skelton", "template\\"},
    {kDefaultDictionary, "dic\\dictionary.txt"},
    {kDefaultCover, "template\\cover.html"},
    {kDefaultPage, "template\\page.html"},
    {kDefaultLayoutCss, "layout.css"},
    {kDefaultDesignCss, "design.css"},
    {kDefaultArticleDir, "article\\"},
    {kDefaultDestinationDir, "public\\"},
};
// The starter magazine's file, article and page are named after the library, so that two
// libraries in one folder share none of them.
const char* const kMagazineExtension = ".pmg";
const char* const kArticleFolder = "article\\";
const char* const kArticleExtension = ".txt";
const char* const kDestinationExtension = ".html";
const char* const kStarterArticle = "article/first.txt";
// The magazine's own keys besides these: present and empty, so that the library's defaults apply
// and the magazine dialog shows every row.
constexpr const char* kInheritedKeys[] = {kDictionary, kCover,      kPage,          kLayoutCss,
                                          kDesignCss,  kArticleDir, kDestinationDir};

// The starter files, each at the path that the settings above name and at its name in the
// starter folder.
constexpr std::pair<const char*, const char*> kStarterFiles[] = {
    {"dic\\dictionary.txt", "dic/dictionary.txt"},
    {"template\\cover.html", "template/cover.html"},
    {"template\\page.html", "template/page.html"},
    {"public\\design.css", "design.css"},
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

// A file of the program folder, as a text of the new library's code page.
std::string ReadStarter(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) throw platform::EInOutError(path, ENOENT);
  return platform::FromProgramText(bytes);
}

// The page template names the encoding that the pages are written in, which is the library's.
const char* const kCharsetPlaceholder = "%CHARSET%";
const char* const kStarterPage = "template\\page.html";

std::string HtmlCharset() {
  const std::string& codePage = platform::CodePage();
  if (codePage == "UTF-8" || codePage == "UTF8") return "utf-8";
  if (codePage == "CP932") return "Shift_JIS";
  return codePage;
}

// The file name without its extension.
std::string BaseName(const std::string& path) {
  std::string name = platform::ExtractFileName(path);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// A path of the folder as the file system would find it, however the documents spell it.
std::string PlainPath(const std::string& path) {
  return std::filesystem::path(platform::NativePath(path)).lexically_normal().string();
}

// Every magazine file that the folder's other library files list, plain. A library that cannot
// be read whole counts with the lines that were read.
std::set<std::string> MagazinesOfOtherLibraries(const std::string& folder) {
  std::set<std::string> listed;
  // A folder that is not there yet has none; one that cannot be read through counts with the
  // libraries read before.
  std::error_code error;
  for (std::filesystem::directory_iterator entry(platform::NativePath(folder), error), end;
       !error && entry != end; entry.increment(error)) {
    const std::optional<std::string> file =
        platform::FromNativePathExact(entry->path().filename().string());
    if (!file || !IsLibraryFileName(*file)) continue;
    TTreeIniFile library;
    try {
      library.LoadFromFile(folder + *file);
    } catch (const std::exception&) {
    }
    const std::string magazines = folder + library.FindValue(kDirMagazine);
    const TreeNodeList& files = library.GetValues(kFileMagazine);
    for (int i = 0; i < files.Count(); ++i) listed.insert(PlainPath(magazines + files[i].Name()));
  }
  return listed;
}

// The name of the starter magazine's files: the library's, with what a value of the library
// file cannot hold made "_", and a number after it while another library lists that magazine.
std::string StarterName(const std::string& folder, const std::string& libraryName) {
  std::string name = libraryName;
  for (char& c : name)
    if (c == '=' || c == '\r' || c == '\n') c = '_';
  const std::set<std::string> taken = MagazinesOfOtherLibraries(folder);
  std::string numbered = name;
  for (int number = 2;
       taken.count(PlainPath(folder + kMagazineFolder + numbered + kMagazineExtension)) > 0;
       ++number)
    numbered = name + std::to_string(number);
  return numbered;
}

}  // namespace

bool IsLibraryFileName(std::string_view name) {
  const std::string_view extension = kLibraryExtension;
  return name.size() >= extension.size() &&
         platform::SameText(name.substr(name.size() - extension.size()), extension);
}

void WriteNewLibrary(const std::string& path, const std::string& starterFolder,
                     const std::string& skeletonFile) {
  if (platform::FileExists(path) || platform::DirectoryExists(path))
    throw platform::EError(MessageText("newlib_error_exists", {platform::ShownPath(path)}));
  // Everything is read before anything is written, so that a missing starter file makes nothing.
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [stored, starter] : kStarterFiles) {
    std::string bytes = ReadStarter(starterFolder + starter);
    if (std::string_view(stored) == kStarterPage)
      if (const size_t at = bytes.find(kCharsetPlaceholder); at != std::string::npos)
        bytes.replace(at, std::string_view(kCharsetPlaceholder).size(), HtmlCharset());
    files.emplace_back(stored, std::move(bytes));
  }
  const std::string folder = platform::ExtractFileDir(path);
  const std::string name = BaseName(path);
  const std::string starterName = StarterName(folder, name);
  files.emplace_back(kArticleFolder + starterName + kArticleExtension,
                     ReadStarter(starterFolder + kStarterArticle));
  const std::optional<std::string> layout =
      layout_sheet::Fill(ReadStarter(skeletonFile), kLayoutValues);
  // Only a skeleton of many megabytes grows past the limit with these short values.
  if (!layout) throw platform::EInOutError(skeletonFile, EFBIG);
  files.emplace_back(kLayoutPath, *layout);

  TTreeIniFile magazine;
  magazine.WriteValue("Name", MessageText("newlib_magazine_name", {name}));
  magazine.WriteValue(kArticle, starterName + kArticleExtension);
  magazine.WriteValue(kDestination, starterName + kDestinationExtension);
  for (const char* key : kInheritedKeys) magazine.GetValues(key);
  const std::string magazineFile = starterName + kMagazineExtension;
  files.emplace_back(kMagazineFolder + magazineFile, magazine.SaveToText());

  TTreeIniFile library;
  library.WriteValue("Name", name);
  library.WriteValue("Description", "");
  // A library of the desktop's UTF-8 says so, whatever the program's code page.
  if (platform::LocaleIsUtf8()) library.WriteValue(kCodePageKey, platform::CodePage());
  for (const Key& key : kLibraryKeys) library.WriteValue(key.key, key.value);
  library.AddValue(kFileMagazine, magazineFile);

  for (const auto& [stored, bytes] : files) WriteUnlessThere(folder + stored, bytes);
  // The library last: one that cannot be made leaves no library naming missing files, and a
  // second try keeps what the first one wrote.
  platform::WriteWithFolders(platform::NativePath(path), library.SaveToText());
}
