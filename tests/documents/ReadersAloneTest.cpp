// The location and the magazine against a plain library of a few keys: no library document, no
// file, and a host whose OpenLibrary fails, so that what they take from their library is only
// what ParentLibrary offers.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "documents/DocumentHost.h"
#include "documents/ParentLibrary.h"
#include "documents/ResolveStep.h"
#include "documents/ULocationReader.h"
#include "documents/UMagazineReader.h"
#include "platform/Errors.h"

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// The four values that Resolve fills through its reference parameters, kept together so that one
// comparison checks both the text and the level of each part. The defaults, empty text and slNone,
// stand for a part that no level has supplied yet.
struct Slots {
  std::string folder;
  std::string file;
  TSettingLevel folderLevel = slNone;
  TSettingLevel fileLevel = slNone;

  bool operator==(const Slots&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Slots& s) {
  return out << "{" << s.folder << " (" << int(s.folderLevel) << "), " << s.file << " ("
             << int(s.fileLevel) << ")}";
}

// The keys of its tree in a map, its own level by the setting table, and the slots as the
// last resolution reached it.
class FakeLibrary : public ParentLibrary {
 public:
  std::string Folder() const override { return "/library/"; }
  // The map compares keys by exact case, so a test case must spell its keys as the readers ask for
  // them. A missing key and an empty value both read as an empty string.
  std::string FindValue(const std::string& key) const override {
    const auto found = keys.find(key);
    return found != keys.end() ? found->second : std::string();
  }
  void WriteValue(const std::string& key, const std::string& value) override {
    keys[key] = value;
    ++writes;
  }
  void Save() override {}
  void Resolve(InheritedSetting setting, std::string& folder, std::string& file,
               TSettingLevel& folderLevel, TSettingLevel& fileLevel) override {
    // The snapshot must come before ResolveLevel, which fills the parts still open from the
    // library's own keys. Taken later, it would show the final result instead of what the magazine
    // and the location left.
    reached = Slots{folder, file, folderLevel, fileLevel};
    ResolveLevel(setting, slLibrary, {folder, file, folderLevel, fileLevel},
                 [this](const char* key) { return FindValue(key); });
  }
  bool ResolvingEveryMagazine() const override { return ahead; }
  void RenameLocation(const std::string&, const std::string&) override {}
  void RenameEntriesOf(const TMagazineReader&, const std::string&) override {}

  std::map<std::string, std::string> keys;
  int writes = 0;
  bool ahead = false;
  // Has no value until Resolve is called, so comparing it with an expected Slots also fails when
  // the library was never asked.
  std::optional<Slots> reached;
};

class FakeHost : public DocumentHost {
 public:
  // The readers reach their library through the registered host, so a FakeHost must exist before
  // they resolve anything. Only one may live at a time: destroying a second would set the host to
  // nullptr while the first is still in use, which is also why copying is deleted.
  FakeHost() { SetDocumentHost(this); }
  ~FakeHost() override { SetDocumentHost(nullptr); }
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  ParentLibrary& Parent() override { return library; }
  TLibraryReader& OpenLibrary() override { throw platform::EError("no library document here"); }
  TLocationReader* SelectedLocation() override { return selected; }
  std::shared_ptr<TMagazineReader> SelectedMagazine() override { return nullptr; }
  void LibraryReloaded() override {}

  FakeLibrary library;
  // Members are built before the constructor's body and destroyed after the destructor's, so the
  // location is created and destroyed while this host is not registered.
  TLocationReader location;
  TLocationReader* selected = nullptr;
};

struct Case {
  const char* name;
  InheritedSetting setting;
  // The selected location; nullptr for none.
  const char* location;
  Keys magazine;
  // The library's tree: its defaults and the locations' keys.
  Keys library;
  // The expected end result; a part that no level supplies stays empty with slNone.
  Slots resolved;
  // What the magazine and the location leave to the library.
  Slots reached;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ReaderAlone : public testing::TestWithParam<Case> {};

TEST_P(ReaderAlone, HandsTheLibraryWhatItLeaves) {
  const Case& c = GetParam();
  FakeHost host;
  for (const auto& [key, value] : c.library) host.library.keys[key] = value;
  // The selected name becomes the middle of the keys read: Office leads to
  // Location.Office.Dir.Article. Without a name the host reports nullptr as its selected location.
  if (c.location != nullptr) {
    host.location.Select(c.location);
    host.selected = &host.location;
  }
  TMagazineReader magazine;
  // The keys go straight into the tree, so the magazine needs no file. Empty values are written
  // too, which sets up the case of a key that is present but empty.
  for (const auto& [key, value] : c.magazine) magazine.Tree.WriteValue(key, value);

  Slots slots;
  magazine.Resolve(c.setting, slots.folder, slots.file, slots.folderLevel, slots.fileLevel);
  EXPECT_EQ(slots, c.resolved);
  EXPECT_EQ(host.library.reached, c.reached);
  // Resolving may read the library but must not write to it.
  EXPECT_EQ(host.library.writes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Inheritance, ReaderAlone,
    testing::Values(
        Case{"MagazineFillsBothParts",
             InheritedSetting::Article,
             "Office",
             {{"Dir.Article", "m\\"}, {"File.Article", "m.txt"}},
             {{"Location.Office.Dir.Article", "o\\"}, {"Default.Dir.Article", "p\\"}},
             {"m\\", "m.txt", slMagazine, slMagazine},
             {"m\\", "m.txt", slMagazine, slMagazine}},
        Case{"LocationFillsTheFolderThatTheMagazineLeaves",
             InheritedSetting::Destination,
             "Office",
             {{"File.Destination", "m.html"}},
             {{"Location.Office.Dir.Destination", "o\\"}, {"Default.Dir.Destination", "p\\"}},
             {"o\\", "m.html", slLocation, slMagazine},
             {"o\\", "m.html", slLocation, slMagazine}},
        Case{"AnEmptyValueLeavesItsPartToTheNextLevel",
             InheritedSetting::Page,
             "Office",
             {{"File.Page", ""}},
             {{"Location.Office.File.Page", ""}, {"Default.File.Page", "p.html"}},
             {"", "p.html", slNone, slLibrary},
             {"", "", slNone, slNone}},
        Case{"StyleSheetLiesInTheDestinationFolder",
             InheritedSetting::DesignCSS,
             "Office",
             {{"File.DesignCSS", "m.css"}},
             {{"Location.Office.Dir.Destination", "o\\"},
              {"Location.Office.File.DesignCSS", "o.css"},
              {"Default.File.DesignCSS", "p.css"}},
             {"o\\", "m.css", slLocation, slMagazine},
             {"o\\", "m.css", slLocation, slMagazine}},
        Case{"TheBuiltInLocationSuppliesNothing",
             InheritedSetting::Cover,
             "Default",
             {},
             {{"Location.Default.File.Cover", "d.html"}, {"Default.File.Cover", "p.html"}},
             {"", "p.html", slNone, slLibrary},
             {"", "", slNone, slNone}},
        Case{"AnotherLocationsKeysAreNotRead",
             InheritedSetting::Dictionary,
             "Office",
             {},
             {{"Location.Home.File.Dictionary", "h.dic"}, {"Default.File.Dictionary", "p.dic"}},
             {"", "p.dic", slNone, slLibrary},
             {"", "", slNone, slNone}},
        Case{"WithoutALocationTheMagazineGoesStraightToTheLibrary",
             InheritedSetting::LayoutCSS,
             nullptr,
             {},
             {{"Location.Office.Dir.Destination", "o\\"},
              {"Location.Office.File.LayoutCSS", "o.css"},
              {"Default.Dir.Destination", "p\\"},
              {"Default.File.LayoutCSS", "p.css"}},
             {"p\\", "p.css", slLibrary, slLibrary},
             {"", "", slNone, slNone}},
        Case{"NoLevelNamesIt",
             InheritedSetting::Cover,
             "Office",
             {},
             {},
             {"", "", slNone, slNone},
             {"", "", slNone, slNone}}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// A pass that resolves every magazine ahead of the runs grows no magazine document; any other
// resolution adds the nodes of the keys it reads, as the runs have always done.
TEST(ReaderAlone, AMagazineGrowsNoNodesWhileEveryMagazineIsResolvedAhead) {
  for (const bool ahead : {true, false}) {
    SCOPED_TRACE(ahead ? "ahead" : "alone");
    FakeHost host;
    host.library.ahead = ahead;
    TMagazineReader magazine;
    magazine.Tree.WriteValue("Name", "Spring");
    const std::string before = magazine.Tree.SaveToText();
    // The returned paths are dropped, because the test is about what the lookups do to the tree.
    for (const SettingRow& setting : kInheritedSettings) magazine.Path(setting.setting);
    // The comparison must equal the flag: unchanged text when resolving ahead, changed text
    // otherwise. The second half keeps the first from passing merely because lookups never add
    // nodes.
    EXPECT_EQ(magazine.Tree.SaveToText() == before, ahead);
  }
}

}  // namespace
