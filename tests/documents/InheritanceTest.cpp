/*
 * Checks how a setting's folder and file are found by asking the magazine, then the selected
 * location, then the library. Two string slots and two level slots travel down that chain by
 * reference, and a string slot that is already filled is left alone. Most tests open a library
 * with one magazine, select a location, resolve, and compare the slots or the joined path with
 * what the fixtures supply. Reading a key can leave a node in the document's tree, so saved text
 * also serves as evidence of which levels were asked.
 */
#include <gtest/gtest.h>

#include "DocumentsTestSupport.h"
#include "documents/SettingKeys.h"
#include "documents/UMagazineReader.h"
#include "platform/Errors.h"

namespace {

using Texts = std::vector<std::string>;

// What one resolution gave: the two strings, the level that supplied each, and the path. The test
// joins the path itself from folder and file, so it is not evidence of what the Path operations
// return.
struct Row {
  std::string folder;
  std::string file;
  TSettingLevel folderLevel;
  TSettingLevel fileLevel;
  std::string path;

  bool operator==(const Row&) const = default;
};

// Googletest prints a mismatching row through this operator. The levels are cast to int so that
// they appear as numbers: 0 library, 1 location, 2 magazine, 3 none.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.folder << " (" << int(row.folderLevel) << "), " << row.file << " ("
             << int(row.fileLevel) << "), " << row.path << "}";
}

using Slots = void(std::string&, std::string&, TSettingLevel&, TSettingLevel&);
using ConstSlots = void(std::string&, std::string&, TSettingLevel&, TSettingLevel&) const;
using TPath = std::string (TMagazineReader::*)();

// The operations named after each setting, at each level.
struct Named {
  InheritedSetting setting;
  // A pointer to a member function, declared through the function type. The location's operations
  // are const, so they need the second alias; the magazine's and the library's are not.
  Slots TMagazineReader::*magazine;
  ConstSlots TLocationReader::*location;
  Slots TLibraryReader::*library;
  TPath path;
};

// Pastes one name into the enumerator and the four operations, so a row cannot mix settings: Page
// gives InheritedSetting::Page, the three ResolvePage members and PagePath. A setting that lacks
// one of them does not compile.
#define PWB_NAMED(Name)                                                                       \
  Named {                                                                                     \
    InheritedSetting::Name, &TMagazineReader::Resolve##Name, &TLocationReader::Resolve##Name, \
        &TLibraryReader::Resolve##Name, &TMagazineReader::Name##Path                          \
  }
const Named kNamed[] = {PWB_NAMED(Dictionary), PWB_NAMED(Cover),       PWB_NAMED(Page),
                        PWB_NAMED(Article),    PWB_NAMED(Destination), PWB_NAMED(LayoutCSS),
                        PWB_NAMED(DesignCSS)};
#undef PWB_NAMED

// What the argument grid does: for each setting, its own slots reset before the resolution.
std::vector<Row> Grid(TMagazineReader& magazine) {
  std::vector<Row> rows;
  for (const SettingRow& setting : kInheritedSettings) {
    // A new row for each setting matters because filled slots are kept: with a shared row, the
    // dictionary's file would still stand in the cover's result.
    Row row{"", "", slNone, slNone, ""};
    magazine.Resolve(setting.setting, row.folder, row.file, row.folderLevel, row.fileLevel);
    row.path = row.folder + row.file;
    rows.push_back(row);
  }
  return rows;
}

class InheritanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.Write("magazine/spring.pmg", Fixture("magazine/spring.pmg"));
    host.Open(temp.Write("inherit.plb", Fixture("inherit_library.plb")));
  }
  // Looks the magazine up at each call, so that after the library is opened again the reference is
  // to the magazine now listed. Do not hold the reference across another SetUp.
  TMagazineReader& Spring() { return *host.Library.GetMagazine(0); }

  TempDir temp;
  TestHost host;
};

// A library, a location and a magazine that each supply some parts, under a location of its own and
// under the built-in one. Only the keys of empty slots are read: the nodes that appear in the saved
// files tell which.
TEST_F(InheritanceTest, EverySettingUnderOfficeAndUnderDefault) {
  // These four rows are the same under both locations. The cover has no value at any level, so its
  // strings stay empty and its levels stay slNone.
  const Row dictionary{"", "dic\\dictionary.txt", slNone, slLibrary, "dic\\dictionary.txt"};
  const Row cover{"", "", slNone, slNone, ""};
  const Row page{"", "spring_page.html", slNone, slMagazine, "spring_page.html"};
  const Row article{"spring\\", "spring.txt", slMagazine, slMagazine, "spring\\spring.txt"};
  struct Case {
    const char* location;
    std::vector<Row> rows;
    const char* savedLibrary;
  };
  // Folder and file are found separately and may come from different levels: under Office,
  // layout.css is the library's file in the location's folder, giving office\layout.css. Under
  // Default the same file gets the library's folder, public\.
  const Case cases[] = {
      {"Office",
       {dictionary,
        cover,
        page,
        article,
        {"office\\", "spring.html", slLocation, slMagazine, "office\\spring.html"},
        {"office\\", "layout.css", slLocation, slLibrary, "office\\layout.css"},
        {"office\\", "office.css", slLocation, slLocation, "office\\office.css"}},
       "inherit_library_office_saved.plb"},
      {"Default",
       {dictionary,
        cover,
        page,
        article,
        {"public\\", "spring.html", slLibrary, slMagazine, "public\\spring.html"},
        {"public\\", "layout.css", slLibrary, slLibrary, "public\\layout.css"},
        {"public\\", "design.css", slLibrary, slLibrary, "public\\design.css"}},
       "inherit_library_default_saved.plb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    // Saving overwrites both files in the temporary folder, so each case writes the fixtures anew
    // and opens the library again. Otherwise the second case would start with the nodes left by
    // the first.
    SetUp();
    host.Select(c.location);
    // The resolution has to come before the saves, because the nodes it adds to the trees are what
    // the saved files are compared for.
    EXPECT_EQ(Grid(Spring()), c.rows);
    host.Library.Save();
    Spring().Save();
    EXPECT_EQ(temp.Read("inherit.plb"), Fixture(c.savedLibrary));
    // One expected file serves both cases: the magazine is asked first, so the location chosen
    // does not change which of its keys are read.
    EXPECT_EQ(temp.Read("magazine/spring.pmg"), Fixture("inherit_spring_saved.pmg"));
  }
}

TEST_F(InheritanceTest, EffectivePathsFillTheMagazinesSlots) {
  host.Select("Office");
  TMagazineReader& magazine = Spring();
  Texts paths;
  for (const SettingRow& setting : kInheritedSettings)
    paths.push_back(magazine.Path(setting.setting));
  EXPECT_EQ(paths, (Texts{"dic\\dictionary.txt", "", "spring_page.html", "spring\\spring.txt",
                          "office\\spring.html", "office\\layout.css", "office\\office.css"}));
  // The magazine's slots hold the latest resolution, here that of the design style sheet, the last
  // path in the list above.
  EXPECT_EQ(magazine.ResolvedFolder, "office\\");
  EXPECT_EQ(magazine.ResolvedFile, "office.css");
  EXPECT_EQ(magazine.ResolvedFolderLevel, slLocation);
  EXPECT_EQ(magazine.ResolvedFileLevel, slLocation);
  magazine.CoverPath();
  EXPECT_EQ(magazine.ResolvedFolder, "");
  EXPECT_EQ(magazine.ResolvedFolderLevel, slNone);
  EXPECT_EQ(magazine.ResolvedFileLevel, slNone);
  magazine.ResolveReset();
  EXPECT_EQ(magazine.ResolvedFile, "");
}

// Callers and dialogs use the operations by name: each must run its own setting's chain.
TEST_F(InheritanceTest, NamedOperationsResolveTheirOwnSetting) {
  host.Select("Office");
  TMagazineReader& magazine = Spring();
  // A value of its own for every key at every level, so that each chain ends where it starts.
  for (const SettingRow& setting : kInheritedSettings) {
    for (const LevelKeys* keys : {&setting.folderKeys, &setting.fileKeys}) {
      // The text carries the setting's name and the level, so a row shows whose keys it was read
      // from.
      auto value = [&](const char* level) { return std::string(setting.name) + "@" + level; };
      // A null key means that the setting has no key at this level, so nothing is written there.
      if (const char* key = (*keys)[slMagazine]) magazine.Tree.WriteValue(key, value("magazine"));
      if (const char* key = (*keys)[slLocation])
        host.CurrentLocation->WriteKey(key, value("location"));
      if (const char* key = (*keys)[slLibrary]) host.Library.Tree.WriteValue(key, value("library"));
    }
  }
  // Runs any callable that takes the four slots, starting from empty ones, so that the lookup by
  // table and the one by name begin alike.
  auto resolved = [](auto resolve) {
    Row row{"", "", slNone, slNone, ""};
    resolve(row.folder, row.file, row.folderLevel, row.fileLevel);
    row.path = row.folder + row.file;
    return row;
  };
  for (const Named& named : kNamed) {
    const SettingRow& setting = SettingOf(named.setting);
    SCOPED_TRACE(setting.name);
    // The pack stands for the four slots, passed on by reference so that the document's writes
    // reach the row.
    auto byTable = [&](auto& document) {
      return resolved([&](auto&... slots) { document.Resolve(named.setting, slots...); });
    };
    auto byName = [&](auto& document, auto operation) {
      return resolved([&](auto&... slots) { (document.*operation)(slots...); });
    };
    // Each document is asked directly, so the chain is also compared when it begins at the
    // location or at the library, not just from the magazine down.
    EXPECT_EQ(byName(magazine, named.magazine), byTable(magazine));
    EXPECT_EQ(byName(*host.CurrentLocation, named.location), byTable(*host.CurrentLocation));
    EXPECT_EQ(byName(host.Library, named.library), byTable(host.Library));
    EXPECT_EQ((magazine.*named.path)(), magazine.Path(named.setting));
  }
}

TEST_F(InheritanceTest, ChangesShowAtTheNextCall) {
  host.Select("Office");
  EXPECT_EQ(Spring().DestinationPath(), "office\\spring.html");
  host.CurrentLocation->SetDestinationDir("");
  EXPECT_EQ(Spring().DestinationPath(), "public\\spring.html");
  EXPECT_EQ(Spring().LayoutCSSPath(), "public\\layout.css");
  Spring().SetDestinationDir("mine\\");
  // The level that supplies the destination's folder supplies both style sheets' folders.
  EXPECT_EQ(Spring().DestinationPath(), "mine\\spring.html");
  EXPECT_EQ(Spring().LayoutCSSPath(), "mine\\layout.css");
  // Only the folder moves to the magazine's; the file name still comes from the location.
  EXPECT_EQ(Spring().DesignCSSPath(), "mine\\office.css");
  // This is the level from the DesignCSSPath call just above, as each call replaces the slots.
  EXPECT_EQ(Spring().ResolvedFolderLevel, slMagazine);
}

TEST_F(InheritanceTest, PrefilledFolderIsLeftAsItCame) {
  host.Select("Office");
  std::string folder = "given\\", file;
  TSettingLevel folderLevel = slLibrary, fileLevel = slNone;
  Spring().ResolveDesignCSS(folder, file, folderLevel, fileLevel);
  EXPECT_EQ(folder, "given\\");
  EXPECT_EQ(folderLevel, slLibrary);
  EXPECT_EQ(file, "office.css");
  EXPECT_EQ(fileLevel, slLocation);
  // The dictionary, cover and page never fill the folder: its level stays as it came in.
  folder.clear();
  file.clear();
  // A caller that reuses its slots must reset the levels itself: slMagazine comes back although
  // the magazine supplied no folder.
  folderLevel = slMagazine;
  fileLevel = slNone;
  Spring().ResolveDictionary(folder, file, folderLevel, fileLevel);
  EXPECT_EQ(folder, "");
  EXPECT_EQ(folderLevel, slMagazine);
  EXPECT_EQ(fileLevel, slLibrary);
}

TEST_F(InheritanceTest, LocationNeverSuppliesArticleOrDestinationFile) {
  host.Select("Office");
  // Values are planted where a lookup would find them if the chain read these keys. With the
  // magazine's own file names emptied, any leak would show in the paths below.
  host.CurrentLocation->WriteKey("File.Article", "loc.txt");
  host.CurrentLocation->WriteKey("File.Destination", "loc.html");
  host.Library.Tree.WriteValue("Default.File.Article", "lib.txt");
  Spring().SetArticle("");
  Spring().SetDestination("");
  // The folder is still found, so the path is the bare folder, and the file's level stays slNone.
  EXPECT_EQ(Spring().ArticlePath(), "spring\\");
  EXPECT_EQ(Spring().ResolvedFileLevel, slNone);
  EXPECT_EQ(Spring().DestinationPath(), "office\\");
}

TEST_F(InheritanceTest, DefaultLocationReadsNothingOfTheLocations) {
  host.Select("Default");
  // With no cover in the magazine the chain has to go on past it, which would bring it to the
  // location if that level were read.
  Spring().SetCover("");
  Grid(Spring());
  const TreeNodeList& locations = host.Library.Tree.GetValues("Location");
  ASSERT_EQ(locations.Count(), 1);
  EXPECT_EQ(locations[0].Name(), "Office");
  // Counted on the tree itself as well: a read under a location named Default could have left a
  // second node beside Office.
  EXPECT_EQ(host.Library.Tree.Root.Find("Location")->Children().Count(), 1);
}

TEST_F(InheritanceTest, EmptyMagazineValueIsInheritedLikeAnAbsentKey) {
  host.Select("Office");
  Spring().SetPage("");
  // No level supplies a page yet, so the path is empty. The library's default, set next, is then
  // found past the magazine's empty value.
  EXPECT_EQ(Spring().PagePath(), "");
  host.Library.SetDefaultPage("lib_page.html");
  EXPECT_EQ(Spring().PagePath(), "lib_page.html");
  EXPECT_EQ(Spring().ResolvedFileLevel, slLibrary);
}

TEST_F(InheritanceTest, StartingAtTheLocation) {
  // The location settings dialog starts the chain at the location.
  host.Select("Office");
  std::string folder, file;
  TSettingLevel folderLevel = slNone, fileLevel = slNone;
  host.CurrentLocation->ResolveLayoutCSS(folder, file, folderLevel, fileLevel);
  EXPECT_EQ(folder, "office\\");
  EXPECT_EQ(folderLevel, slLocation);
  EXPECT_EQ(file, "layout.css");
  EXPECT_EQ(fileLevel, slLibrary);
  // Only the folder is emptied; the file keeps layout.css from the call before, to show what the
  // next resolution does with it.
  folder.clear();
  folderLevel = slNone;
  host.Library.ResolveArticle(folder, file, folderLevel, fileLevel);
  EXPECT_EQ(folder, "article\\");
  EXPECT_EQ(folderLevel, slLibrary);
  EXPECT_EQ(file, "layout.css");  // a filled file slot is left alone
}

TEST_F(InheritanceTest, NoLocationSelectedSkipsTheLocationLevel) {
  host.CurrentLocation = nullptr;
  EXPECT_EQ(Spring().DestinationPath(), "public\\spring.html");
  EXPECT_EQ(Spring().ResolvedFolderLevel, slLibrary);
}

TEST(Inheritance, AllLevelsUnsetGiveEmptyPaths) {
  TempDir temp;
  TestHost host;
  // No file exists at this path, so the library opens empty and has no defaults to supply.
  host.Open(temp.Path() + "empty.plb");
  host.Select("Office");
  TMagazineReader magazine;
  for (const SettingRow& setting : kInheritedSettings) {
    EXPECT_EQ(magazine.Path(setting.setting), "") << setting.name;
    EXPECT_EQ(magazine.ResolvedFolderLevel, slNone);
    EXPECT_EQ(magazine.ResolvedFileLevel, slNone);
  }
}

TEST(Inheritance, MagazineFilledCompletelyReadsNoOtherLevel) {
  TempDir temp;
  TestHost host;
  host.Open(temp.Path() + "empty.plb");
  host.Select("Office");
  // The locations are stored in the library's text, so an unchanged text covers both levels: a key
  // read from either could have left a node.
  std::string before = host.Library.Tree.SaveToText();
  TMagazineReader magazine;
  // The article needs both its folder and its file set, since one empty slot is enough to send the
  // search to the next level. The cover needs just a file.
  magazine.SetArticleDir("a\\");
  magazine.SetArticle("a.txt");
  magazine.SetCover("c.html");
  EXPECT_EQ(magazine.ArticlePath(), "a\\a.txt");
  EXPECT_EQ(magazine.CoverPath(), "c.html");
  EXPECT_EQ(host.Library.Tree.SaveToText(), before);
}

TEST(Inheritance, LevelValues) {
  static_assert(sizeof(TSettingLevel) == 1);
  // The numbers matter beyond their order: the key tables are indexed by level, so renumbering
  // would pair levels with the wrong keys.
  EXPECT_EQ(int(slLibrary), 0);
  EXPECT_EQ(int(slLocation), 1);
  EXPECT_EQ(int(slMagazine), 2);
  EXPECT_EQ(int(slNone), 3);
}

}  // namespace
