/*
 * Checks the magazine list of a library, which is held twice: as File.Magazine values in the tree,
 * and as entries of a caller's string list that carry the loaded documents. LoadMagazines fills
 * the list from the tree and must come before calls that take an index. Insert, move and delete
 * then change both sides and write the library file at once, whereas RenameMagazine changes only
 * the text in the list. A bad index or file name has to be refused before either side changes, so
 * that the two never disagree.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DocumentsTestSupport.h"
#include "documents/UMagazineReader.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

namespace {

using Texts = std::vector<std::string>;

// The library of tests/data/documents/list: three magazines in mag\, the third without a file.
class MagazineListTest : public ::testing::Test {
 protected:
  // The magazine files are written before Open because opening the library also loads the
  // documents it lists.
  void SetUp() override {
    library = temp.Write("list.plb", Fixture("list/list.plb"));
    temp.Write("mag/one.pmg", "Name=One\r\n");
    temp.Write("mag/two.pmg", "File.Article=two.txt\r\n");
    host.Open(library);
  }

  std::string LibraryFile() const { return ReadBytes(library); }
  // Builds the expected library file: the fixed lines, then one File.Magazine line for each name
  // in the given order. Comparing with it checks order and content at once.
  static std::string Saved(const Texts& magazines) {
    Texts lines{"Name=List", "Dir=Magazine", "Dir.Magazine=mag\\", "File=Magazine"};
    for (const auto& name : magazines) lines.push_back("File.Magazine=" + name);
    return CrLf(lines);
  }
  Texts Entries() const { return host.Texts(host.magazines); }

  // Comes first so that the folder is removed only after host is destroyed.
  TempDir temp;
  std::string library;
  TestHost host;
};

TEST_F(MagazineListTest, LoadMagazinesListsEveryDocument) {
  EXPECT_EQ(host.Library.MagazineList, &host.magazines);
  // An entry shows the magazine's Name if it has one and its file name otherwise. two.pmg exists
  // but sets no Name, and three.pmg has no file at all, yet both are listed.
  EXPECT_EQ(Entries(), (Texts{"One", "two.pmg", "three.pmg"}));
  auto one = host.Library.GetMagazine(0);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->Dir, temp.Path() + "mag\\");
  EXPECT_EQ(one->FileName, "one.pmg");
  EXPECT_EQ(host.Library.GetMagazine(1)->GetArticle(), "two.txt");
  EXPECT_TRUE(host.Library.GetMagazine(2)->Tree.Root.Count() == 1);  // only the Name just read
  EXPECT_EQ(host.magazines.Object(0), one);
}

TEST_F(MagazineListTest, LoadMagazinesReplacesEveryEntry) {
  // Holding the old document also keeps its address in use, so the comparison below really shows
  // that the reload built a new object.
  auto before = host.Library.GetMagazine(0);
  host.magazines.Add("stale");
  host.Library.LoadMagazines(host.magazines);
  EXPECT_EQ(Entries(), (Texts{"One", "two.pmg", "three.pmg"}));
  EXPECT_NE(host.Library.GetMagazine(0), before);
  EXPECT_EQ(before->GetName(), "One");  // still alive while someone holds it
}

// Without a Dir.Magazine value the file names are resolved against the library's own folder.
TEST_F(MagazineListTest, EmptyDirMagazineLoadsFromTheLibraryFolder) {
  TempDir other;
  other.Write("x.pmg", "Name=X\r\n");
  TestHost second;
  second.Open(other.Write("lib.plb", "File.Magazine=x.pmg\r\n"));
  EXPECT_EQ(second.Texts(second.magazines), Texts{"X"});
  EXPECT_EQ(second.Library.GetMagazine(0)->Dir, other.Path());
}

TEST_F(MagazineListTest, GetMagazineOutsideTheList) {
  EXPECT_THROW(host.Library.GetMagazine(3), platform::EListError);
  EXPECT_THROW(host.Library.GetMagazine(-1), platform::EListError);
}

TEST_F(MagazineListTest, InsertAtTheEndAppendsAndSaves) {
  // No such file exists and no entry matches, so FindMagazine returns a new document. It becomes
  // part of the library only through the insert below.
  auto added = host.Library.FindMagazine(temp.Path() + "mag\\four.pmg");
  EXPECT_EQ(Entries().size(), 3u);  // FindMagazine lists nothing
  // With three entries, index 3 is one past the last and means append. Insert accepts it, while
  // GetMagazine, MoveMagazine and DeleteMagazine refuse it.
  host.Library.InsertMagazine(3, added);
  EXPECT_EQ(Entries(), (Texts{"One", "two.pmg", "three.pmg", "four.pmg"}));
  EXPECT_EQ(host.Library.GetMagazine(3), added);
  EXPECT_EQ(LibraryFile(), Saved({"one.pmg", "two.pmg", "three.pmg", "four.pmg"}));
  EXPECT_FALSE(platform::FileExists(temp.Path() + "mag/four.pmg"));  // its own file is not written
}

TEST_F(MagazineListTest, AFileNameWithALineBreakIsNeitherListedNorSaved) {
  // The file system allows the name; the library file cannot hold it.
  const std::string before = LibraryFile();
  // LF and CR are tried separately, because either one alone must be refused.
  for (const char* name : {"evil.pmg\nLocation=Evil", "cr\r.pmg"}) {
    SCOPED_TRACE(name);
    auto odd = host.Library.FindMagazine(temp.Path() + "mag\\" + name);
    EXPECT_THROW(host.Library.InsertMagazine(1, odd), ELineBreakError);
    EXPECT_EQ(Entries(), (Texts{"One", "two.pmg", "three.pmg"}));
    EXPECT_EQ(host.Library.Tree.GetValues("File.Magazine").Count(), 3);
  }
  EXPECT_EQ(LibraryFile(), before);
}

TEST_F(MagazineListTest, InsertInTheMiddle) {
  host.Library.InsertMagazine(1, host.Library.FindMagazine(temp.Path() + "mag\\new.pmg"));
  EXPECT_EQ(Entries(), (Texts{"One", "new.pmg", "two.pmg", "three.pmg"}));
  EXPECT_EQ(LibraryFile(), Saved({"one.pmg", "new.pmg", "two.pmg", "three.pmg"}));
}

TEST_F(MagazineListTest, MoveFromTwoToZero) {
  // The second index is the position in the finished list. Moving 2 to 0 shifts the other two down
  // by one, and moving 0 to 2 restores the order.
  host.Library.MoveMagazine(2, 0);
  EXPECT_EQ(Entries(), (Texts{"three.pmg", "One", "two.pmg"}));
  EXPECT_EQ(LibraryFile(), Saved({"three.pmg", "one.pmg", "two.pmg"}));
  host.Library.MoveMagazine(0, 2);
  EXPECT_EQ(Entries(), (Texts{"One", "two.pmg", "three.pmg"}));
  EXPECT_EQ(LibraryFile(), Saved({"one.pmg", "two.pmg", "three.pmg"}));
  // The file is removed first, so only a real write by the next call can bring it back.
  std::filesystem::remove(library);
  host.Library.MoveMagazine(1, 1);  // a move onto itself still saves
  EXPECT_EQ(LibraryFile(), Saved({"one.pmg", "two.pmg", "three.pmg"}));
}

TEST_F(MagazineListTest, DeleteKeepsTheMagazineFileAndTheDocument) {
  // The shared pointer keeps the document usable after its entry is gone.
  auto current = host.Library.GetMagazine(0);  // the main window's CurrentMagazine
  host.Library.DeleteMagazine(0);
  EXPECT_EQ(Entries(), (Texts{"two.pmg", "three.pmg"}));
  EXPECT_EQ(LibraryFile(), Saved({"two.pmg", "three.pmg"}));
  EXPECT_TRUE(platform::FileExists(temp.Path() + "mag/one.pmg"));
  EXPECT_EQ(current->GetName(), "One");
  // Two entries remain. Deleting index 1 before index 0 keeps both indexes valid, as the second
  // call then finds one entry left.
  host.Library.DeleteMagazine(1);
  host.Library.DeleteMagazine(0);
  EXPECT_EQ(Entries(), Texts{});
  // The key's own node stays, and writes its line.
  EXPECT_EQ(LibraryFile(),
            CrLf({"Name=List", "Dir=Magazine", "Dir.Magazine=mag\\", "File=Magazine"}));
}

TEST_F(MagazineListTest, IndexesOutsideTheListChangeAndSaveNothing) {
  std::string before = LibraryFile();
  auto magazine = host.Library.FindMagazine(temp.Path() + "mag\\x.pmg");
  EXPECT_THROW(host.Library.InsertMagazine(4, magazine), platform::EListError);
  EXPECT_THROW(host.Library.InsertMagazine(-1, magazine), platform::EListError);
  EXPECT_THROW(host.Library.MoveMagazine(0, 3), platform::EListError);
  EXPECT_THROW(host.Library.MoveMagazine(-1, 0), platform::EListError);
  // Equal indexes do not excuse the range check: 5 to 5 must fail, although 1 to 1 is allowed.
  EXPECT_THROW(host.Library.MoveMagazine(5, 5), platform::EListError);
  EXPECT_THROW(host.Library.DeleteMagazine(3), platform::EListError);
  EXPECT_EQ(Entries(), (Texts{"One", "two.pmg", "three.pmg"}));
  EXPECT_EQ(host.Library.Tree.GetValues("File.Magazine").Count(), 3);
  EXPECT_EQ(LibraryFile(), before);
}

// Documents are matched by the text of their full path, without folding case or treating the two
// separators as equal. A path that matches no entry gives a new document that is not in the list.
TEST_F(MagazineListTest, FindMagazineByExactPath) {
  auto listed = host.Library.GetMagazine(1);
  EXPECT_EQ(host.Library.FindMagazine(temp.Path() + "mag\\two.pmg"), listed);
  // A path that differs only in letter case is another document.
  auto other = host.Library.FindMagazine(temp.Path() + "mag\\TWO.pmg");
  EXPECT_NE(other, listed);
  EXPECT_EQ(other->FileName, "TWO.pmg");
  // The same path written with "/" is another text, so another document.
  EXPECT_NE(host.Library.FindMagazine(temp.Path() + "mag/two.pmg"), listed);
  // Adding the same file again lists the same document twice; the last match wins.
  host.Library.InsertMagazine(3, listed);
  EXPECT_EQ(Entries(), (Texts{"One", "two.pmg", "three.pmg", "two.pmg"}));
  EXPECT_EQ(host.Library.GetMagazine(3), listed);
  // This is the document now at entry 0. Inserting another one with the same path at 0 pushes it
  // to entry 1, and as the last match wins, the search must still return it and not the newcomer.
  auto copy = host.Library.FindMagazine(temp.Path() + "mag\\one.pmg");
  auto again = std::make_shared<TMagazineReader>();
  again->LoadFromFile(temp.Path() + "mag\\one.pmg");
  host.Library.InsertMagazine(0, again);
  EXPECT_EQ(host.Library.FindMagazine(temp.Path() + "mag\\one.pmg"), copy);  // entry 1, the last
  EXPECT_EQ(LibraryFile(), Saved({"one.pmg", "one.pmg", "two.pmg", "three.pmg", "two.pmg"}));
}

TEST_F(MagazineListTest, RenameMagazineChangesTheFirstMatch) {
  // The new text comes first, and the second argument is compared with the entry texts regardless
  // of case, so TWO.PMG finds two.pmg. A text that matches nothing is ignored without an error.
  host.Library.RenameMagazine("First", "TWO.PMG");
  EXPECT_EQ(Entries(), (Texts{"One", "First", "three.pmg"}));
  host.Library.RenameMagazine("x", "nothing like it");
  EXPECT_EQ(Entries(), (Texts{"One", "First", "three.pmg"}));
  EXPECT_EQ(host.Library.GetMagazine(1)->FileName, "two.pmg");  // keeps its document
  EXPECT_EQ(LibraryFile(), Fixture("list/list.plb"));           // nothing saved
}

// With no list attached, every index is out of range, so the calls that take one throw.
// RenameMagazine finds no match and does nothing, and FindMagazine still returns a document, even
// for a folder that does not exist.
TEST(MagazineList, BeforeAnyLoadMagazines) {
  TLibraryReader library;
  auto magazine = std::make_shared<TMagazineReader>();
  EXPECT_THROW(library.GetMagazine(0), platform::EListError);
  EXPECT_THROW(library.InsertMagazine(0, magazine), platform::EListError);
  EXPECT_THROW(library.MoveMagazine(0, 0), platform::EListError);
  EXPECT_THROW(library.DeleteMagazine(0), platform::EListError);
  EXPECT_NO_THROW(library.RenameMagazine("a", "b"));
  auto found = library.FindMagazine("nowhere\\x.pmg");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->FileName, "x.pmg");
}

TEST(MagazineList, BeforeAnyLibraryLoadedListChangesWriteNoFile) {
  TLibraryReader library;
  platform::TStringList list;
  // The tree is empty, so this only attaches the list. The insert can then change it, while the
  // save behind the insert has no file name and must pass quietly.
  library.LoadMagazines(list);
  auto magazine = std::make_shared<TMagazineReader>();
  magazine->LoadFromFile("x.pmg");
  EXPECT_NO_THROW(library.InsertMagazine(0, magazine));
  EXPECT_EQ(list.Count(), 1);
}

// The calls go through the TStrings reference to check the operations that the library relies on.
TEST(MagazineList, PlainListImplementsTheInterface) {
  platform::TStringList list;
  platform::TStrings& strings = list;
  auto a = std::make_shared<TMagazineReader>();
  strings.InsertObject(0, "A", a);
  strings.Add("b");
  // Put replaces only the text: the object attached to the entry has to stay, as a renamed
  // magazine must keep its document.
  strings.Put(0, "a2");
  EXPECT_EQ(strings.Object(0), a);
  EXPECT_EQ(strings.IndexOf("B"), 1);
  strings.Move(1, 0);
  EXPECT_EQ(strings.Get(0), "b");
  strings.Delete(0);
  EXPECT_EQ(strings.Count(), 1);
}

}  // namespace
