// Every file under src/ may include only what the pwb_layer and pwb_room lines of its folder
// allow: its own part, the layers below it, the rooms it names and the Qt modules its layer links.
// The compiler keeps only part of this: a room shares its layer's include root, and Debian's Qt
// modules share one.

#include <QLibraryInfo>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// A layer, a room or a file with a rule of its own.
struct Part {
  std::string_view path;  // under src/
  std::vector<std::string_view> mayInclude;
  std::vector<std::string_view> qtModules;
};

const std::vector<Part>& Parts() {
  static const std::vector<Part> parts = {
#include PWB_LAYER_TABLE
  };
  return parts;
}

// Whether the part is the path or a folder that holds it.
bool Holds(std::string_view part, std::string_view path) {
  return path.substr(0, part.size()) == part &&
         (path.size() == part.size() || path[part.size()] == '/');
}

// The part of a path under src/: the longest that holds it.
const Part* PartOf(std::string_view path) {
  const Part* found = nullptr;
  for (const Part& part : Parts())
    if (Holds(part.path, path) && (!found || part.path.size() > found->path.size())) found = &part;
  return found;
}

const Part* Named(std::string_view path) {
  const auto part =
      std::find_if(Parts().begin(), Parts().end(), [&](const Part& p) { return p.path == path; });
  return part == Parts().end() ? nullptr : &*part;
}

const fs::path& QtHeaders() {
  static const fs::path root = QLibraryInfo::path(QLibraryInfo::HeadersPath).toStdString();
  return root;
}

// The module of a Qt include, "<QWidget>" and "<QtWidgets/QWidget>" alike.
std::optional<std::string> QtModuleOf(const std::string& header) {
  // A header with its module in front needs no look at the disk: "QtWidgets/QWidget" gives
  // "QtWidgets".
  if (const auto slash = header.find('/'); slash != std::string::npos)
    return header.substr(0, slash);
  // A bare name such as "QString" is searched for in the folders directly under Qt's header root,
  // and the folder that has it names the module. The test therefore needs Qt's development headers
  // at run time, not just its libraries.
  for (const auto& entry : fs::directory_iterator(QtHeaders()))
    if (entry.is_directory() && fs::exists(entry.path() / header))
      return entry.path().filename().string();
  return std::nullopt;
}

bool Listed(const std::vector<std::string_view>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// What is wrong with one include line of a file in `part`, or nothing.
std::optional<std::string> CheckInclude(const Part& part, const std::string& line) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::smatch m;
  if (!std::regex_search(line, m, include)) return std::nullopt;
  const std::string header = m[2];
  if (m[1] == "\"") {
    const Part* target = PartOf(header);
    if (!target) return "names no layer: " + header;
    if (!Listed(part.mayInclude, target->path))
      return std::string(part.path) + " may not include " + header;
    return std::nullopt;
  }
  if (header.empty() || header[0] != 'Q') return std::nullopt;
  const auto module = QtModuleOf(header);
  if (!module) return "unknown Qt header: " + header;
  if (!Listed(part.qtModules, *module))
    return std::string(part.path) + " may not include " + header + " of " + *module;
  return std::nullopt;
}

// Every fault of the sources below `src`, each led by its file; a folder of sources that no line
// declares is one, since its files would pass for shared files of the layer around it.
std::vector<std::string> TreeFaults(const fs::path& src) {
  std::vector<std::string> faults;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string relative = fs::relative(entry.path(), src).generic_string();
    const std::string folder = fs::path(relative).parent_path().generic_string();
    if (!Named(folder)) {
      faults.push_back(relative + ": " + folder + " is declared as no layer or room");
      continue;
    }
    std::ifstream text(entry.path());
    for (std::string line; std::getline(text, line);)
      if (auto fault = CheckInclude(*PartOf(relative), line))
        faults.push_back(relative + ": " + *fault);
  }
  std::sort(faults.begin(), faults.end());
  return faults;
}

// One include line and whether the named layer may hold it. The name becomes part of the gtest
// name, so it has to be unique and made of letters, digits and underscores.
struct RuleCase {
  const char* name;
  const char* layer;
  const char* line;
  bool allowed;
};

// The case by its name, in the test's output.
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class LayerRule : public testing::TestWithParam<RuleCase> {};

TEST_P(LayerRule, IsKept) {
  const RuleCase& c = GetParam();
  const Part* part = Named(c.layer);
  ASSERT_NE(part, nullptr) << c.layer << " is in no pwb_layer or pwb_room line";
  const auto fault = CheckInclude(*part, c.line);
  EXPECT_EQ(!fault.has_value(), c.allowed) << c.line << ": " << fault.value_or("allowed");
}

INSTANTIATE_TEST_SUITE_P(
    Includes, LayerRule,
    testing::Values(
        RuleCase{"SameLayer", "platform", "#include \"platform/Paths.h\"", true},
        RuleCase{"LayerBelow", "documents", "#include \"settings/UIniFileReader.h\"", true},
        RuleCase{"LayerAbove", "settings", "#include \"external/RunLog.h\"", false},
        RuleCase{"TheProgram", "documents", "#include \"app/BuildCommand.h\"", false},
        RuleCase{"ControlsBelowForms", "forms", "#include \"forms/controls/ListBox.h\"", true},
        RuleCase{"FormsAboveControls", "forms/controls", "#include \"forms/Colors.h\"", false},
        RuleCase{"UnknownFolder", "forms", "#include \"Colors.h\"", false},
        RuleCase{"StandardHeader", "platform", "#include <vector>", true},
        RuleCase{"SystemHeader", "platform", "#include <sys/stat.h>", true},
        RuleCase{"QtCore", "platform", "#include <QString>", true},
        RuleCase{"WidgetsBelowForms", "platform", "#include <QWidget>", false},
        RuleCase{"WidgetsWithModule", "platform", "#include <QtWidgets/QWidget>", false},
        RuleCase{"GuiBelowForms", "documents", "#include <QImage>", false},
        RuleCase{"WidgetsInForms", "forms", "#include <QWidget>", true},
        RuleCase{"SvgInTheProgramFolder", "app", "#include <QSvgGenerator>", true},
        RuleCase{"SvgBelowTheProgramFolder", "forms", "#include <QSvgGenerator>", false},
        RuleCase{"SpacedDirective", "external", "  #  include \"forms/UFrmMain.h\"", false},
        RuleCase{"RoomUsesSharedFiles", "forms/runs", "#include \"forms/DialogForm.h\"", true},
        RuleCase{"RoomUsesControls", "forms/about", "#include \"forms/controls/Image.h\"", true},
        RuleCase{"RoomUsesLayers", "forms/layout", "#include \"platform/TextFile.h\"", true},
        RuleCase{"RoomIntoRoom", "forms/layout", "#include \"forms/settings/SettingsForm.h\"",
                 false},
        RuleCase{"RoomIntoNamedRoom", "forms/settings",
                 "#include \"forms/layout/UFrmEditLayout.h\"", true},
        RuleCase{"MainOpensDialogs", "forms/main", "#include \"forms/runs/UFrmRunLog.h\"", true},
        RuleCase{"DialogIntoMain", "forms/settings", "#include \"forms/main/UFrmMain.h\"", false},
        RuleCase{"SharedFileIntoRoom", "forms", "#include \"forms/runs/UFrmRunLog.h\"", false},
        RuleCase{"WindowsTableIntoRoom", "forms/Windows.cpp",
                 "#include \"forms/about/UFrmVersion.h\"", true},
        RuleCase{"StartupIntoUnnamedRoom", "forms/Startup.cpp",
                 "#include \"forms/runs/UFrmProgress.h\"", false},
        RuleCase{"WidgetsInARoom", "forms/main", "#include <QWidget>", true}),
    [](const testing::TestParamInfo<RuleCase>& row) { return std::string(row.param.name); });

TEST(LayerRules, HoldForEverySourceFile) {
  const fs::path src = fs::path(PWB_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::exists(src / "platform")) << "no sources under " << src;
  EXPECT_EQ(TreeFaults(src), std::vector<std::string>{});
}

// A tree of one file per kind of include, the wrong ones among them, as a change could bring.
TEST(LayerRules, RefuseTheWrongIncludesOfATree) {
  struct File {
    const char* path;
    const char* include;
    const char* fault;  // after "path: "; nullptr when allowed
  };
  const File files[] = {
      {"settings/Upward.h", "external/RunLog.h", "settings may not include external/RunLog.h"},
      {"forms/layout/Across.cpp", "forms/settings/SettingsForm.h",
       "forms/layout may not include forms/settings/SettingsForm.h"},
      {"forms/Shared.cpp", "forms/runs/UFrmRunLog.h",
       "forms may not include forms/runs/UFrmRunLog.h"},
      {"forms/attic/Stray.cpp", "forms/Colors.h", "forms/attic is declared as no layer or room"},
      {"forms/main/Hub.cpp", "forms/layout/UFrmEditLayout.h", nullptr},
      {"forms/Windows.cpp", "forms/main/UFrmMain.h", nullptr},
      {"documents/Down.cpp", "external/RunLog.h", nullptr},
  };
  TempDir tree;
  std::vector<std::string> expected;
  for (const File& file : files) {
    tree.Write(file.path, std::string("#include \"") + file.include + "\"\n");
    if (file.fault) expected.push_back(std::string(file.path) + ": " + file.fault);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(TreeFaults(tree.Path()), expected);
}

}  // namespace
