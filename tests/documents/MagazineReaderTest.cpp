#include <gtest/gtest.h>

#include <filesystem>

#include "DocumentsTestSupport.h"
#include "documents/UMagazineReader.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

namespace {

using Texts = std::vector<std::string>;

TEST(MagazineReader, CreatedEmpty) {
  TMagazineReader magazine;
  EXPECT_EQ(magazine.Dir, "");
  EXPECT_EQ(magazine.FileName, "");
  EXPECT_TRUE(magazine.Tree.Root.Empty());
  EXPECT_EQ(magazine.ResolvedFolderLevel, slNone);
  EXPECT_EQ(magazine.ResolvedFileLevel, slNone);
  EXPECT_NO_THROW(magazine.Save());  // no file to write
}

TEST(MagazineReader, LoadsItsKeys) {
  TempDir temp;
  std::string path = temp.Write(
      "m/spring.pmg",
      CrLf({"Name=Spring", "File.Article=a.txt", "File.Destination=d.html", "File.Dictionary=x.dic",
            "File.Cover=c.html", "File.Page=p.html", "Dir.Article=art\\", "Dir.Destination=dst\\",
            "File.LayoutCSS=l.css", "File.DesignCSS=s.css"}));
  TMagazineReader magazine;
  magazine.LoadFromFile(path);
  EXPECT_EQ(magazine.Dir, temp.Path() + "m/");
  EXPECT_EQ(magazine.FileName, "spring.pmg");
  EXPECT_EQ((Texts{magazine.GetName(), magazine.GetDisplayName(), magazine.GetArticle(),
                   magazine.GetDestination(), magazine.GetDictionary(), magazine.GetCover(),
                   magazine.GetPage(), magazine.GetArticleDir(), magazine.GetDestinationDir(),
                   magazine.GetLayoutCSS(), magazine.GetDesignCSS()}),
            (Texts{"Spring", "Spring", "a.txt", "d.html", "x.dic", "c.html", "p.html", "art\\",
                   "dst\\", "l.css", "s.css"}));
}

TEST(MagazineReader, NewDocumentWrittenByTheDialogSequence) {
  // The saved form of a new document, all ten keys read and written back (dictionary, cover,
  // page, article folder and both style sheets left empty), then saved.
  TempDir temp;
  TestHost host;
  host.Open(temp.Write("lib.plb", "Dir.Magazine=m\\\r\n"));
  std::shared_ptr<TMagazineReader> magazine =
      host.Library.FindMagazine(host.Library.Dir + "m\\spring.pmg");
  host.Library.InsertMagazine(0, magazine);
  EXPECT_EQ(host.Texts(host.magazines), Texts{"spring.pmg"});
  // The dialog fills its edits.
  Texts shown{magazine->GetName(),       magazine->GetArticle(),        magazine->GetDestination(),
              magazine->GetDictionary(), magazine->GetCover(),          magazine->GetPage(),
              magazine->GetArticleDir(), magazine->GetDestinationDir(), magazine->GetLayoutCSS(),
              magazine->GetDesignCSS()};
  EXPECT_EQ(shown, Texts(10, ""));
  // OK: SetName first, then the nine setters in table order, then Save.
  magazine->SetName("Spring issue");
  magazine->SetArticle("spring.txt");
  magazine->SetDestination("spring.html");
  magazine->SetDictionary("");
  magazine->SetCover("");
  magazine->SetPage("");
  magazine->SetArticleDir("");
  magazine->SetDestinationDir("spring\\");
  magazine->SetLayoutCSS("");
  magazine->SetDesignCSS("");
  EXPECT_EQ(host.Texts(host.magazines), Texts{"Spring issue"});
  ASSERT_TRUE(std::filesystem::create_directories(temp.Path() + "m"));
  magazine->Save();
  EXPECT_EQ(temp.Read("m/spring.pmg"), Fixture("magazine_new_saved.pmg"));

  // And a second round is stable.
  TMagazineReader again;
  again.LoadFromFile(temp.Path() + "m/spring.pmg");
  again.Save();
  EXPECT_EQ(temp.Read("m/spring.pmg"), Fixture("magazine_new_saved.pmg"));
}

TEST(MagazineReader, DisplayNameFallsBackToTheFileName) {
  TempDir temp;
  TMagazineReader unnamed;
  unnamed.LoadFromFile(temp.Write("a.pmg", "File.Article=x\r\n"));
  EXPECT_EQ(unnamed.GetDisplayName(), "a.pmg");
  TMagazineReader emptyName;
  emptyName.LoadFromFile(temp.Write("b.pmg", "Name==\r\n"));
  EXPECT_EQ(emptyName.GetName(), "");
  EXPECT_EQ(emptyName.GetDisplayName(), "b.pmg");
}

TEST(MagazineReader, SetNameRenamesTheListEntry) {
  TempDir temp;
  temp.Write("a.pmg", "Name=Same\r\n");
  temp.Write("b.pmg", "Name=Same\r\n");
  TestHost host;
  host.Open(temp.Write("lib.plb", "File.Magazine=a.pmg\r\nFile.Magazine=b.pmg\r\n"));
  // Two magazines with one display name: SetName on the second renames its own entry.
  host.Library.GetMagazine(1)->SetName("Second");
  EXPECT_EQ(host.Texts(host.magazines), (Texts{"Same", "Second"}));
  // Empty text shows the file name.
  host.Library.GetMagazine(0)->SetName("");
  EXPECT_EQ(host.Texts(host.magazines), (Texts{"a.pmg", "Second"}));
  // A document listed twice: both of its entries follow it.
  host.Library.InsertMagazine(0, host.Library.GetMagazine(1));
  host.Library.GetMagazine(2)->SetName("Both");
  EXPECT_EQ(host.Texts(host.magazines), (Texts{"Both", "a.pmg", "Both"}));
  // A document in no list, of a name that the list shows: the name is written, the list stays.
  auto loose = std::make_shared<TMagazineReader>();
  loose->LoadFromFile(temp.Path() + "loose.pmg");
  loose->SetName("a.pmg");
  loose->SetName("Loose");
  EXPECT_EQ(loose->GetName(), "Loose");
  EXPECT_EQ(host.Texts(host.magazines), (Texts{"Both", "a.pmg", "Both"}));
  // The magazine's own file is not saved.
  EXPECT_EQ(temp.Read("b.pmg"), "Name=Same\r\n");
  EXPECT_FALSE(platform::FileExists(temp.Path() + "loose.pmg"));
}

TEST(MagazineReader, SaveOfAMissingFileCreatesIt) {
  TempDir temp;
  TMagazineReader magazine;
  magazine.LoadFromFile(temp.Path() + "new.pmg");
  EXPECT_TRUE(magazine.Tree.Root.Empty());
  magazine.Save();
  EXPECT_TRUE(platform::FileExists(temp.Path() + "new.pmg"));
  EXPECT_EQ(temp.Read("new.pmg"), "");
}

TEST(MagazineReader, EmptyValuesStillWriteTheirNodes) {
  TempDir temp;
  TMagazineReader magazine;
  magazine.LoadFromFile(temp.Path() + "new.pmg");
  magazine.SetDictionary("");
  magazine.Save();
  EXPECT_EQ(temp.Read("new.pmg"), "File=Dictionary\r\n");
}

TEST(MagazineReader, ShiftJisFolderSplitsAtTheRealDelimiter) {
  TMagazineReader magazine;
  // ソ (0x83 0x5C) ends the folder name; 能 (0x94 0x5C) ends the file name.
  magazine.LoadFromFile("C:\\lib\\\x83\x5C\\\x94\x5C");
  EXPECT_EQ(magazine.Dir, "C:\\lib\\\x83\x5C\\");
  EXPECT_EQ(magazine.FileName, "\x94\x5C");

  TempDir temp;
  temp.Write("\xE3\x82\xBD/\xE8\x83\xBD.pmg", "Name=\x94\x5C\r\n");  // ソ/能.pmg
  TMagazineReader onDisk;
  onDisk.LoadFromFile(platform::FromNativePath(temp.Path()) + "\x83\x5C\\\x94\x5C.pmg");
  EXPECT_EQ(onDisk.FileName, "\x94\x5C.pmg");
  EXPECT_EQ(onDisk.GetDisplayName(), "\x94\x5C");
  onDisk.SetArticle("a");
  onDisk.Save();
  EXPECT_EQ(temp.Read("\xE3\x82\xBD/\xE8\x83\xBD.pmg"),
            "Name=\x94\x5C\r\nFile=Article\r\nFile.Article=a\r\n");
}

}  // namespace
