// The developers' guide and the README against the tree: every path they name is there, every
// link leads to a file and a heading that are there, and each of the guide's checklists names the
// files that hold its tables. Those files are found by what they hold, so that a table that moves
// to another file fails here until its checklist follows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = PWB_SOURCE_DIR;
const fs::path kGuide = kRoot / "docs/DEVELOPING.md";
const fs::path kReadme = kRoot / "README.md";

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << path;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The words of the text's code spans (`...`).
std::vector<std::string> CodeWords(const std::string& text) {
  static const std::regex span("`([^`]+)`");
  std::vector<std::string> words;
  for (std::sregex_iterator it(text.begin(), text.end(), span), end; it != end; ++it) {
    std::istringstream span_words((*it)[1].str());
    for (std::string word; span_words >> word;) words.push_back(word);
  }
  return words;
}

// "a.{h,cpp}" as "a.h" and "a.cpp".
std::vector<std::string> Expanded(const std::string& word) {
  const size_t open = word.find('{');
  const size_t close = word.find('}', open);
  if (open == std::string::npos || close == std::string::npos) return {word};
  std::vector<std::string> words;
  std::istringstream choices(word.substr(open + 1, close - open - 1));
  for (std::string choice; std::getline(choices, choice, ',');)
    words.push_back(word.substr(0, open) + choice + word.substr(close + 1));
  return words;
}

// A segment in capitals (ROOM, DIR) stands for any name.
bool IsPlaceholder(const std::string& segment) {
  return segment.size() > 1 && std::all_of(segment.begin(), segment.end(), [](char c) {
           return std::isupper(static_cast<unsigned char>(c)) || c == '_';
         });
}

// The file or folder of the tree that a word names, or nothing: a path from one of the tree's
// top folders, or a file of a layer as includes name it ("platform/Paths.h", from src/).
std::optional<fs::path> TreePath(const std::string& word) {
  static const std::set<std::string> top = {"src",   "tests", "dist", "cmake",   "tools",
                                            "bench", "fuzz",  "docs", "examples"};
  static const std::set<std::string> layers = {"platform",  "settings", "external",
                                               "documents", "forms",    "app"};
  const size_t slash = word.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const fs::path path(word);
  for (const auto& segment : path)
    if (IsPlaceholder(segment.string())) return std::nullopt;
  const std::string first = word.substr(0, slash);
  if (top.count(first)) return path;
  if (layers.count(first) && path.has_extension()) return "src" / path;
  return std::nullopt;
}

TEST(Documents, EveryPathThatTheGuideAndTheReadmeNameIsThere) {
  for (const fs::path& document : {kGuide, kReadme}) {
    SCOPED_TRACE(document.string());
    int named = 0;
    for (const std::string& word : CodeWords(ReadText(document)))
      for (const std::string& expanded : Expanded(word))
        if (const auto path = TreePath(expanded)) {
          ++named;
          EXPECT_TRUE(fs::exists(kRoot / *path)) << expanded << " is not in the tree";
        }
    EXPECT_GT(named, 0);
  }
}

// A heading's anchor as the forge's pages make it: lower case, spaces as "-", and no punctuation
// but "-" and "_".
std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (const char c : heading) {
    const auto u = static_cast<unsigned char>(c);
    if (c == ' ')
      anchor += '-';
    else if (std::isalnum(u) || c == '-' || c == '_' || u >= 0x80)
      anchor += static_cast<char>(std::tolower(u));
  }
  return anchor;
}

std::set<std::string> Anchors(const std::string& text) {
  static const std::regex heading(R"((?:^|\n)#+ ([^\n]+))");
  std::set<std::string> anchors;
  for (std::sregex_iterator it(text.begin(), text.end(), heading), end; it != end; ++it)
    anchors.insert(Anchor((*it)[1]));
  return anchors;
}

TEST(Documents, EveryLinkLeadsToAFileAndHeadingThatAreThere) {
  static const std::regex link(R"(\]\(([^)\s]+)\))");
  for (const fs::path& document : {kGuide, kReadme}) {
    SCOPED_TRACE(document.string());
    const std::string text = ReadText(document);
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
      const std::string target = (*it)[1];
      if (target.starts_with("http://") || target.starts_with("https://")) continue;
      const size_t hash = target.find('#');
      const std::string file = target.substr(0, hash);
      const fs::path path = file.empty() ? document : document.parent_path() / file;
      if (!fs::exists(path)) {
        ADD_FAILURE() << target << " leads to no file";
        continue;
      }
      if (hash != std::string::npos) {
        EXPECT_EQ(Anchors(ReadText(path)).count(target.substr(hash + 1)), 1u)
            << target << " leads to no heading";
      }
    }
  }
}

// The files below `folder` of the tree (the top folder alone for "") that hold `text`, this
// test's own folder left out, since it holds every such text.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text) {
  std::vector<std::string> files;
  auto look = [&](const fs::directory_entry& entry) {
    if (!entry.is_regular_file() || entry.file_size() > (16 << 20)) return;
    const std::string relative = fs::relative(entry.path(), kRoot).generic_string();
    if (relative.starts_with("tests/docs/")) return;
    if (ReadText(entry.path()).find(text) != std::string::npos) files.push_back(relative);
  };
  if (folder.empty())
    for (const auto& entry : fs::directory_iterator(kRoot)) look(entry);
  else
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder)) look(entry);
  std::sort(files.begin(), files.end());
  return files;
}

// What a table, or the test that holds a copy of it to the table, is known by.
struct Holder {
  const char* folder;
  const char* text;
};

struct Checklist {
  const char* heading;
  std::vector<Holder> holders;
};

const Checklist kChecklists[] = {
    {"A new window",
     {{"src", "add_library(pwb_forms "},
      {"src", "const std::vector<WindowRow>& Windows() {"},
      {"dist", "\nmain_bt_edit_library="},
      {"tests", "const std::vector<std::vector<const char*>> kCaptionKeys = {"},
      {"tests", "TEST(Startup, EveryCaptionOfATranslatedWindowHasItsKeyListed)"},
      {"tests", "TEST_P(LanguageFileTest, EveryCaptionIsThere)"}}},
    {"A new program setting",
     {{"src", "enum class ProgramSetting {"},
      {"src", "const std::vector<ProgramSettingRow>& ProgramSettings() {"},
      {"dist", "\nEditorPath="},
      {"tests", "TEST(InstalledSettingsTest, EverySettingHasItsLineInTheTablesOrder)"}}},
    {"A new command-line option",
     {{"src", "inline constexpr OptionRow kOptions[] = {"},
      {"src", "bool Apply(Options& o, Option option,"},
      {"dist", "\ncli_usage="},
      {"dist", ".SH SYNOPSIS"},
      {"", "\n## Building from the command line\n"},
      {"tests", "TEST(OptionTexts, "}}},
    {"A new layer or room",
     {{"cmake", "function(pwb_layer "},
      {"", "add_subdirectory(src/platform)"},
      {"src", "pwb_room("},
      {"tests", "std::vector<std::string> TreeFaults("}}},
};

TEST(DevelopingGuide, EachChecklistNamesTheFilesThatHoldItsTables) {
  const std::string guide = ReadText(kGuide);
  for (const Checklist& checklist : kChecklists) {
    SCOPED_TRACE(checklist.heading);
    const std::string heading = std::string("\n### ") + checklist.heading + "\n";
    const size_t start = guide.find(heading);
    ASSERT_NE(start, std::string::npos) << "the guide has no such checklist";
    const std::string section = guide.substr(start, guide.find("\n#", start + 1) - start);
    std::set<std::string> named;
    for (const std::string& word : CodeWords(section))
      for (const std::string& expanded : Expanded(word)) named.insert(expanded);
    for (const Holder& holder : checklist.holders) {
      const std::vector<std::string> files = FilesHolding(holder.folder, holder.text);
      EXPECT_FALSE(files.empty()) << "no file holds "
                                  << testing::PrintToString(std::string(holder.text));
      for (const std::string& file : files)
        EXPECT_TRUE(named.count(file))
            << file << " holds " << testing::PrintToString(std::string(holder.text))
            << " but is not named";
    }
  }
}

}  // namespace
