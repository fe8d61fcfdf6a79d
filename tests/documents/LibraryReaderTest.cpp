/*
 * Drives TLibraryReader mostly through files in temporary folders: a small library text is
 * written, loaded into Tree, read or changed through the accessors, and the bytes that Save
 * produces are compared exactly. The load comes first because it fixes Dir and FileName, which
 * Save uses as its target. The location cases add a second piece of state, a string list owned by
 * the caller that the library only points at through LocationList, and a rename has to keep it in
 * step with the tree. Text inside the library is CP932, so several cases use characters whose
 * second byte equals the backslash.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DocumentsTestSupport.h"
#include "documents/ULibraryReader.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

namespace {

using Texts = std::vector<std::string>;

TEST(LibraryReader, CreatedEmpty) {
  TLibraryReader library;
  EXPECT_EQ(library.Dir, "");
  EXPECT_EQ(library.FileName, "");
  EXPECT_TRUE(library.Tree.Root.Empty());
  EXPECT_EQ(library.LocationList, nullptr);
  EXPECT_EQ(library.MagazineList, nullptr);
  EXPECT_EQ(library.LocationReader.Name, "");
}

// The saved bytes are compared with a fixture of their own instead of the input, so the first save
// is allowed to lay the text out differently from the file that was loaded.
TEST(LibraryReader, SampleLibraryLoadsAndSavesByteForByte) {
  TempDir temp;
  std::string path = temp.Write("sample.plb", Fixture("library_sample.plb"));
  TLibraryReader library;
  library.LoadFromFile(path);
  EXPECT_EQ(library.Dir, temp.Path());
  EXPECT_EQ(library.FileName, "sample.plb");
  EXPECT_EQ(library.GetName(), "Sample library");
  EXPECT_EQ(library.GetDescription(), "Two magazines");
  EXPECT_EQ(library.GetDirMagazine(), "magazine\\");
  EXPECT_EQ(library.GetDirSkelton(), "skelton\\");
  EXPECT_EQ(library.GetDefaultDictionary(), "dic\\dictionary.txt");
  EXPECT_EQ(library.GetDefaultCover(), "template\\cover.html");
  EXPECT_EQ(library.GetDefaultPage(), "template\\page.html");
  EXPECT_EQ(library.GetDefaultArticleDir(), "article\\");
  EXPECT_EQ(library.GetDefaultDestinationDir(), "public\\");
  EXPECT_EQ(library.GetDefaultLayoutCSS(), "layout.css");
  EXPECT_EQ(library.GetDefaultDesignCSS(), "design.css");
  library.Save();
  EXPECT_EQ(ReadBytes(path), Fixture("library_sample_saved.plb"));

  // The file now holds the reader's own output. Loading and saving that once more must give
  // identical bytes, which shows that the saved form is stable and does not drift with each round
  // trip.
  TLibraryReader again;
  again.LoadFromFile(path);
  again.Save();
  EXPECT_EQ(ReadBytes(path), Fixture("library_sample_saved.plb"));
}

TEST(LibraryReader, SettersReplaceAllValues) {
  TempDir temp;
  // Two Name lines are stored on purpose: SetName has to replace both, so the expected output
  // holds a single Name=N.
  std::string path = temp.Write("lib.plb", "Name=A\r\nName=B\r\n");
  TLibraryReader library;
  library.LoadFromFile(path);
  library.SetName("N");
  library.SetDescription("D");
  library.SetDirMagazine("m\\");
  library.SetDirSkelton("s\\");
  library.SetDefaultDictionary("dic");
  library.SetDefaultCover("cov");
  library.SetDefaultPage("pag");
  library.SetDefaultArticleDir("art\\");
  library.SetDefaultDestinationDir("dst\\");
  library.SetDefaultLayoutCSS("lay.css");
  // An empty value still creates its key: the save writes Default.File=DesignCSS to name the child
  // but no Default.File.DesignCSS line, and the getter then returns an empty string.
  library.SetDefaultDesignCSS("");
  library.Save();
  // Each child key is announced by a line of its parent before its own value, as Dir=Magazine
  // comes before Dir.Magazine=m\. Lines are grouped by parent and not by the order of the calls:
  // LayoutCSS was set after both directories, yet it is written with the other Default.File
  // entries, ahead of Default.Dir.
  EXPECT_EQ(ReadBytes(path), CrLf({"Name=N",
                                   "Description=D",
                                   "Dir=Magazine",
                                   "Dir.Magazine=m\\",
                                   "Dir=Skelton",
                                   "Dir.Skelton=s\\",
                                   "Default=File",
                                   "Default.File=Dictionary",
                                   "Default.File.Dictionary=dic",
                                   "Default.File=Cover",
                                   "Default.File.Cover=cov",
                                   "Default.File=Page",
                                   "Default.File.Page=pag",
                                   "Default.File=LayoutCSS",
                                   "Default.File.LayoutCSS=lay.css",
                                   "Default.File=DesignCSS",
                                   "Default=Dir",
                                   "Default.Dir=Article",
                                   "Default.Dir.Article=art\\",
                                   "Default.Dir=Destination",
                                   "Default.Dir.Destination=dst\\"}));
  EXPECT_EQ(library.GetDefaultDesignCSS(), "");
}

// A missing file is no error. The load leaves an empty tree but still records Dir and FileName,
// and that is what lets the later Save create the file.
TEST(LibraryReader, MissingFileLoadsEmptyAndSaveCreatesIt) {
  TempDir temp;
  TLibraryReader library;
  library.LoadFromFile(temp.Path() + "new.plb");
  EXPECT_EQ(library.Dir, temp.Path());
  EXPECT_EQ(library.FileName, "new.plb");
  EXPECT_TRUE(library.Tree.Root.Empty());
  library.SetName("New");
  library.Save();
  EXPECT_EQ(ReadBytes(temp.Path() + "new.plb"), "Name=New\r\n");
}

// No load has set FileName, so Save has no target. It has to return quietly instead of throwing.
TEST(LibraryReader, SaveBeforeAnyLoadWritesNothing) {
  TLibraryReader library;
  library.SetName("x");
  EXPECT_NO_THROW(library.Save());
}

// A load replaces the tree and does not merge into it: Name and Location of the first file must be
// gone, even though the second file sets neither of them.
TEST(LibraryReader, LoadingAnotherLibraryLeavesNoTrace) {
  TempDir temp;
  std::string first = temp.Write("a.plb", "Name=A\r\nLocation=Office\r\n");
  std::string second = temp.Write("sub/b.plb", "Description=B\r\n");
  TLibraryReader library;
  library.LoadFromFile(first);
  library.LoadFromFile(second);
  EXPECT_EQ(library.Dir, temp.Path() + "sub/");
  EXPECT_EQ(library.FileName, "b.plb");
  EXPECT_EQ(library.Tree.SaveToText(), "Description=B\r\n");
}

// LoadFromFile renews the tree but not the state around it. The attached list and the selected
// location stay as they were, so a caller that opens another library must call FillLocations and
// GetLocation again.
TEST(LibraryReader, LoadFromFileLeavesListsAndLocation) {
  TempDir temp;
  std::string path = temp.Write("a.plb", "Location=Office\r\n");
  TLibraryReader library;
  platform::TStringList locations;
  library.LoadFromFile(path);
  library.FillLocations(locations);
  library.GetLocation("Office");
  library.LoadFromFile(temp.Write("b.plb", ""));
  EXPECT_EQ(library.LocationList, &locations);
  // The two entries are Default and Office from the first file, although the library loaded last
  // has no location at all.
  EXPECT_EQ(locations.Count(), 2);
  EXPECT_EQ(library.LocationReader.Name, "Office");
}

// Dir keeps everything up to and including the last delimiter, and a drive colon counts as one, so
// C:lib.plb splits into C: and lib.plb. Without a delimiter Dir is empty. The split does not
// depend on the file being there, since loading a missing path is allowed.
TEST(LibraryReader, DirSplitsAtTheLastRealDelimiter) {
  TLibraryReader library;
  library.LoadFromFile("C:\\Libraries\\Sample\\lib.plb");
  EXPECT_EQ(library.Dir, "C:\\Libraries\\Sample\\");
  EXPECT_EQ(library.FileName, "lib.plb");
  library.LoadFromFile("C:lib.plb");
  EXPECT_EQ(library.Dir, "C:");
  EXPECT_EQ(library.FileName, "lib.plb");
  library.LoadFromFile("lib.plb");
  EXPECT_EQ(library.Dir, "");
  EXPECT_EQ(library.FileName, "lib.plb");
  // 表 is 0x95 0x5C in CP932: its second byte is the byte of "\" and is no delimiter.
  library.LoadFromFile("C:\\\x95\x5C");
  EXPECT_EQ(library.Dir, "C:\\");
  EXPECT_EQ(library.FileName, "\x95\x5C");
  library.LoadFromFile("C:\\\x95\x5C\\\x94\x5C.plb");  // 表\能.plb
  EXPECT_EQ(library.Dir, "C:\\\x95\x5C\\");
  EXPECT_EQ(library.FileName, "\x94\x5C.plb");
}

TEST(LibraryReader, ShiftJisFolderLoadsFromTheFileSystem) {
  TempDir temp;
  // The folder 表 and the file 能.plb, named in UTF-8 on the file system.
  temp.Write("\xE8\xA1\xA8/\xE8\x83\xBD.plb", "Name=\x95\x5C\r\nDir.Magazine=\x83\x5C\\\r\n");
  // The library is given a CP932 path with backslashes, while the folder and file were created
  // under UTF-8 names. The load succeeds only if the path is converted before it reaches the file
  // system.
  std::string path = platform::FromNativePath(temp.Path()) + "\x95\x5C\\\x94\x5C.plb";
  TLibraryReader library;
  library.LoadFromFile(path);
  EXPECT_EQ(library.Dir, platform::FromNativePath(temp.Path()) + "\x95\x5C\\");
  EXPECT_EQ(library.FileName, "\x94\x5C.plb");
  EXPECT_EQ(library.GetName(), "\x95\x5C");
  EXPECT_EQ(library.GetDirMagazine(), "\x83\x5C\\");
  // This value ends in the byte 5C without ending in a backslash, so it must come back from the
  // save unchanged.
  library.SetDescription("\x83\x5C");
  library.Save();
  // Reading through the UTF-8 name shows that Save converts the path in the same way as the load.
  // The contents stay CP932, and the line Dir=Magazine is added because the save names each child
  // key, though the loaded text lacked it.
  EXPECT_EQ(
      ReadBytes(temp.Path() + "\xE8\xA1\xA8/\xE8\x83\xBD.plb"),
      CrLf({"Name=\x95\x5C", "Dir=Magazine", "Dir.Magazine=\x83\x5C\\", "Description=\x83\x5C"}));
}

// ---------------------------------------------------------------------------------------------
// Locations

TEST(LibraryReader, FillLocationsPutsDefaultFirst) {
  TempDir temp;
  platform::TStringList list;
  // An old entry shows that the list is cleared before it is filled.
  list.Add("stale");
  TLibraryReader library;
  library.LoadFromFile(temp.Write("a.plb", "Name=A\r\n"));
  library.FillLocations(list);
  EXPECT_EQ(library.LocationList, &list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0), "Default");

  // Stored names follow the built-in Default in file order, with nothing merged: a stored Default
  // appears a second time, and Tokyo and tokyo both stay, although lookups elsewhere ignore case.
  library.LoadFromFile(temp.Write(
      "b.plb", "Location=Tokyo\r\nLocation=Default\r\nLocation=Osaka\r\nLocation=tokyo\r\n"));
  library.FillLocations(list);
  std::vector<std::string> texts;
  for (int i = 0; i < list.Count(); ++i) texts.push_back(list.Get(i));
  EXPECT_EQ(texts, (Texts{"Default", "Tokyo", "Default", "Osaka", "tokyo"}));
}

// GetLocation does not check that the name exists and adds nothing to the tree. It selects the
// name on the one LocationReader and returns a reference to it, so a reference kept from an
// earlier call follows the latest selection.
TEST(LibraryReader, GetLocationSelectsAnyName) {
  TLibraryReader library;
  TLocationReader& location = library.GetLocation("Nowhere");
  EXPECT_EQ(&location, &library.LocationReader);
  EXPECT_EQ(location.Name, "Nowhere");
  EXPECT_TRUE(library.Tree.Root.Empty());
}

TEST(LibraryReader, RenameLocationMovesItsSettings) {
  TempDir temp;
  std::string path = temp.Write(
      "a.plb", "Location=Tokyo\r\nLocation=Office\r\nLocation.Office.Dir.Destination=office\\\r\n");
  TLibraryReader library;
  platform::TStringList list;
  library.LoadFromFile(path);
  library.FillLocations(list);
  // The new name comes first and the old one second. The old name is matched without regard to
  // case, so OFFICE finds Office.
  library.RenameLocation("Home", "OFFICE");
  // Office is the second location in the tree but has index 2 in the list, because Default takes
  // index 0. The rename keeps both positions.
  EXPECT_EQ(list.Get(2), "Home");
  EXPECT_EQ(library.Tree.ReadValue("Location.Home.Dir.Destination"), "office\\");
  EXPECT_EQ(library.Tree.GetValues("Location")[1].Name(), "Home");
  // Nothing is saved.
  EXPECT_EQ(ReadBytes(path),
            "Location=Tokyo\r\nLocation=Office\r\nLocation.Office.Dir.Destination=office\\\r\n");
}

TEST(LibraryReader, RenameLocationOfAMissingNameChangesNothing) {
  TempDir temp;
  TLibraryReader library;
  platform::TStringList list;
  library.LoadFromFile(temp.Write("a.plb", "Location=Tokyo\r\n"));
  library.FillLocations(list);
  list.Add("Osaka");  // in the list, not in the tree
  std::string before = library.Tree.SaveToText();
  // The tree decides whether the old name exists. Osaka is only in the list, so the call must
  // throw before it changes the list entry.
  EXPECT_THROW(library.RenameLocation("Kyoto", "Osaka"), platform::EListError);
  EXPECT_EQ(library.Tree.SaveToText(), before);
  EXPECT_EQ(list.Get(2), "Osaka");
}

TEST(LibraryReader, ALocationKeepsItsNameAndSettingsWhenANewOneHasALineBreak) {
  TempDir temp;
  TestHost host;
  const std::string text = "Location=Tokyo\r\nLocation.Tokyo.File.Cover=c.html\r\n";
  host.Open(temp.Write("a.plb", text));
  TLocationReader& tokyo = host.Library.GetLocation("Tokyo");
  const std::string before = host.Library.Tree.SaveToText();
  // A line break inside a name or value would end its line in the library file, and the rest would
  // be read back as a line of its own, here a second Location. Both LF and CR LF must be refused
  // before the name, the list or the tree is touched.
  EXPECT_THROW(tokyo.Rename("Osaka\nLocation=Evil"), ELineBreakError);
  EXPECT_THROW(tokyo.SetCover("c.html\r\nLocation=Evil"), ELineBreakError);
  EXPECT_EQ(tokyo.Name, "Tokyo");
  EXPECT_EQ(host.Texts(host.locations), (Texts{"Default", "Tokyo"}));
  EXPECT_EQ(host.Library.Tree.SaveToText(), before);
  EXPECT_EQ(tokyo.GetCover(), "c.html");
}

TEST(LibraryReader, RenameLocationMissingFromTheListRenamesTheTreeOnly) {
  TempDir temp;
  TLibraryReader library;
  platform::TStringList list;
  library.LoadFromFile(temp.Write("a.plb", "Location=Tokyo\r\n"));
  library.FillLocations(list);
  // Index 1 is Tokyo. With its entry gone the list has nothing to rename, which must neither fail
  // nor add an entry, while the tree still changes.
  list.Delete(1);
  library.RenameLocation("Kyoto", "Tokyo");
  EXPECT_EQ(library.Tree.ReadValue("Location"), "Kyoto");
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0), "Default");
  // Without any list attached the tree is renamed all the same.
  TLibraryReader bare;
  bare.Tree.AddValue("Location", "A");
  bare.RenameLocation("B", "a");
  EXPECT_EQ(bare.Tree.ReadValue("Location"), "B");
}

}  // namespace
