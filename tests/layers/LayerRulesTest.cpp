// Every file under src/ may include only its own layer, the layers below it and the Qt modules
// its layer links. The compiler cannot keep this: all layers share one include root, and so do
// Debian's Qt modules.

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

namespace fs = std::filesystem;

namespace {

// One row of the rules. A layer's own folder must stand in mayInclude as well, since nothing
// grants it implicitly: without it, a file could not include its neighbours. The views point at
// string literals, so they stay valid for the whole run.
struct Layer {
  std::string_view folder;  // under src/
  std::vector<std::string_view> mayInclude;
  std::vector<std::string_view> qtModules;
};

const std::vector<Layer>& Layers() {
  // The order of the rows carries no meaning, since LayerOf compares folder lengths. A new folder
  // under src/ needs a row here, and its name in the mayInclude of each layer that may use it.
  static const std::vector<Layer> layers = {
      {"platform", {"platform"}, {"QtCore"}},
      {"settings", {"platform", "settings"}, {"QtCore"}},
      {"external", {"platform", "settings", "external"}, {"QtCore"}},
      {"documents", {"platform", "settings", "external", "documents"}, {"QtCore"}},
      {"forms/controls", {"platform", "forms/controls"}, {"QtCore", "QtGui", "QtWidgets"}},
      {"forms",
       {"platform", "settings", "external", "documents", "forms/controls", "forms"},
       {"QtCore", "QtGui", "QtWidgets"}},
      // QtSvg for the build's icon writer alone, so the program itself does not link it.
      {"app",
       {"platform", "settings", "external", "documents", "forms/controls", "forms", "app"},
       {"QtCore", "QtGui", "QtWidgets", "QtSvg"}},
  };
  return layers;
}

bool StartsWithFolder(std::string_view path, std::string_view folder) {
  // The size test comes first and keeps path[folder.size()] in range. The slash makes the match
  // end at a folder's name: "forms/Colors.h" is in "forms", while "formsX/Colors.h" and a bare
  // "forms" are not.
  return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
         path[folder.size()] == '/';
}

// The layer of a path under src/: the longest folder that holds it.
const Layer* LayerOf(std::string_view path) {
  const Layer* found = nullptr;
  // "forms/controls/ListBox.h" matches both "forms" (5 characters) and "forms/controls" (14), and
  // the longer one wins in whichever order they come. A path that no folder holds leaves the
  // result null, which callers must check.
  for (const Layer& layer : Layers())
    if (StartsWithFolder(path, layer.folder) &&
        (!found || layer.folder.size() > found->folder.size()))
      found = &layer;
  return found;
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

// What is wrong with one include line of a file in `layer`, or nothing.
std::optional<std::string> CheckInclude(const Layer& layer, const std::string& line) {
  // Group 1 is the opening quote or bracket, group 2 the header's name. The anchor at the line's
  // start skips an include behind "//", and the optional blanks admit "  #  include".
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::smatch m;
  if (!std::regex_search(line, m, include)) return std::nullopt;
  const std::string header = m[2];
  // Quoted names are taken as paths under src/, so one without a layer's folder, such as
  // "Colors.h", is a fault even when the file would be found next to its includer.
  if (m[1] == "\"") {
    const Layer* target = LayerOf(header);
    if (!target) return "names no layer: " + header;
    if (!Listed(layer.mayInclude, target->folder))
      return std::string(layer.folder) + " may not include " + header;
    return std::nullopt;
  }
  // Bracketed names that do not begin with Q, such as <vector> and <sys/stat.h>, are open to every
  // layer.
  if (header.empty() || header[0] != 'Q') return std::nullopt;
  const auto module = QtModuleOf(header);
  // A Qt header that cannot be found is reported rather than let through, so a missing Qt module
  // shows up as a fault and not as a kept rule.
  if (!module) return "unknown Qt header: " + header;
  if (!Listed(layer.qtModules, *module))
    return std::string(layer.folder) + " may not include " + header + " of " + *module;
  return std::nullopt;
}

std::vector<std::string> CheckFile(const Layer& layer, std::istream& text) {
  std::vector<std::string> faults;
  std::string line;
  // Reading goes on after a fault, so one run reports all the bad includes of a file.
  while (std::getline(text, line))
    if (auto fault = CheckInclude(layer, line)) faults.push_back(*fault);
  return faults;
}

const Layer& Named(std::string_view folder) {
  // The folder must be one of the table's, spelled exactly: the result of find_if is dereferenced
  // without a look at the end.
  return *std::find_if(Layers().begin(), Layers().end(),
                       [&](const Layer& l) { return l.folder == folder; });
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
  // The rules are tried on single lines here, without any source file. No fault means allowed,
  // hence the negation in the comparison below.
  const auto fault = CheckInclude(Named(c.layer), c.line);
  EXPECT_EQ(!fault.has_value(), c.allowed) << c.line << ": " << fault.value_or("allowed");
}

// The function at the end turns each row's name into the test's suffix, as in
// "Includes/LayerRule.IsKept/SameLayer", so that a single rule can be picked with a filter.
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
        RuleCase{"SpacedDirective", "external", "  #  include \"forms/UFrmMain.h\"", false}),
    [](const testing::TestParamInfo<RuleCase>& row) { return std::string(row.param.name); });

TEST(LayerRules, HoldForEverySourceFile) {
  const fs::path src = fs::path(PWB_SOURCE_DIR) / "src";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    // LayerOf compares from the first character and with '/', so the path is made relative to src/
    // and generic first.
    const std::string relative = fs::relative(entry.path(), src).generic_string();
    const Layer* layer = LayerOf(relative);
    // A file directly in src/, or in a folder without a row in Layers(), fails the test instead of
    // escaping the rules.
    if (!layer) {
      ADD_FAILURE() << relative << " is in no layer";
      continue;
    }
    std::ifstream text(entry.path());
    for (const auto& fault : CheckFile(*layer, text)) ADD_FAILURE() << relative << ": " << fault;
    ++files;
  }
  // A wrong source folder without any sources would otherwise pass, having checked nothing.
  EXPECT_GT(files, 0) << "no sources found under " << src;
}

}  // namespace
