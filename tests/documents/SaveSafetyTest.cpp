#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "ChildProcess.h"
#include "DocumentsTestSupport.h"
#include "FileSizeLimit.h"
#include "documents/UMagazineReader.h"
#include "platform/Errors.h"

namespace {

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void ExpectSaveFails(TLibraryReader& library, const std::string& path, int code) {
  try {
    library.Save();
    ADD_FAILURE() << "the save did not fail";
  } catch (const platform::EInOutError& error) {
    EXPECT_EQ(error.Path(), path);
    EXPECT_EQ(error.ErrorCode(), code) << error.what();
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos);
  }
}

TEST(SaveSafety, SaveUnderAMissingFolderReportsThePath) {
  TempDir temp;
  TLibraryReader library;
  library.LoadFromFile(temp.Path() + "missing/lib.plb");
  library.SetName("x");
  ExpectSaveFails(library, temp.Path() + "missing/lib.plb", ENOENT);
  EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{});
}

TEST(SaveSafety, SaveUnderAFileUsedAsAFolder) {
  TempDir temp;
  temp.Write("file.txt", "keep");
  TLibraryReader library;
  library.LoadFromFile(temp.Path() + "file.txt/lib.plb");
  library.SetName("x");
  ExpectSaveFails(library, temp.Path() + "file.txt/lib.plb", ENOTDIR);
  EXPECT_EQ(temp.Read("file.txt"), "keep");
}

// A write that fails part way must leave the old file whole and the tree unchanged.
TEST(SaveSafety, FailedSaveKeepsTheOldFileAndTheTree) {
  TempDir temp;
  std::string original = Fixture("library_sample.plb");
  std::string path = temp.Write("lib.plb", original);
  TLibraryReader library;
  library.LoadFromFile(path);
  library.SetName("Changed");
  std::string before = library.Tree.SaveToText();
  {
    FileSizeLimit limit;
    ExpectSaveFails(library, path, EFBIG);
  }
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_EQ(library.Tree.SaveToText(), before);
  EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"lib.plb"});
}

TEST(SaveSafety, FailedMagazineSaveKeepsTheOldFile) {
  TempDir temp;
  std::string path = temp.Write("m.pmg", "Name=Old\r\n");
  TMagazineReader magazine;
  magazine.LoadFromFile(path);
  magazine.SetArticle("a.txt");
  std::string before = magazine.Tree.SaveToText();
  {
    FileSizeLimit limit;
    EXPECT_THROW(magazine.Save(), platform::EInOutError);
  }
  EXPECT_EQ(ReadBytes(path), "Name=Old\r\n");
  EXPECT_EQ(magazine.Tree.SaveToText(), before);
  EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"m.pmg"});
}

// A list change whose save fails is taken back: the window's list and the library in memory
// keep the order that the file holds.
TEST(SaveSafety, ListChangeWhoseSaveFailsIsReportedAndTakenBack) {
  const std::string original = "File.Magazine=a.pmg\r\nFile.Magazine=b.pmg\r\n";
  struct Case {
    const char* name;
    std::function<void(TLibraryReader&)> change;
  } cases[] = {
      {"delete", [](TLibraryReader& library) { library.DeleteMagazine(0); }},
      {"move", [](TLibraryReader& library) { library.MoveMagazine(0, 1); }},
      {"insert",
       [](TLibraryReader& library) {
         library.InsertMagazine(1, library.FindMagazine(library.Dir + "c.pmg"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    std::string path = temp.Write("lib.plb", original);
    TestHost host;
    host.Open(path);
    auto first = host.Library.GetMagazine(0);
    {
      FileSizeLimit limit;
      EXPECT_THROW(c.change(host.Library), platform::EInOutError);
    }
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(host.Texts(host.magazines), (std::vector<std::string>{"a.pmg", "b.pmg"}));
    EXPECT_EQ(host.Library.GetMagazine(0), first);
    host.Library.Save();
    // Reading the magazine folder added its empty node.
    EXPECT_EQ(ReadBytes(path), "File=Magazine\r\n" + original + "Dir=Magazine\r\n");
  }
}

TEST(SaveSafety, FolderAsLibraryIsRefusedAndNeverSavedOver) {
  TempDir temp;
  std::filesystem::create_directories(temp.Path() + "lib.plb");
  TLibraryReader library;
  EXPECT_THROW(library.LoadFromFile(temp.Path() + "lib.plb"), platform::ENotAFile);
  EXPECT_TRUE(library.Tree.Root.Empty());
  library.SetName("x");
  EXPECT_THROW(library.Save(), platform::EError);
  EXPECT_TRUE(std::filesystem::is_directory(temp.Path() + "lib.plb"));
  EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"lib.plb"});
}

// A folder where no file may be created (checked as an unprivileged user, since root may create
// files anywhere): the library is written in place, and nothing else appears there.
TEST(SaveSafety, ReadOnlyFolderSavesTheDocumentInPlace) {
  const std::string original = Fixture("library_sample.plb");
  EXPECT_TRUE(RunInChild(
      [&] {
        TempDir temp;
        std::string path = temp.Write("ro/lib.plb", original);
        TLibraryReader library;
        library.LoadFromFile(path);
        library.SetName("Changed");
        const std::string expected = library.Tree.SaveToText();
        ASSERT_EQ(chmod((temp.Path() + "ro").c_str(), 0555), 0);
        library.Save();
        EXPECT_EQ(ReadBytes(path), expected);
        {
          FileSizeLimit limit;
          library.SetName("Changed again");
          ExpectSaveFails(library, path, EFBIG);
        }
        EXPECT_EQ(ReadBytes(path), expected);
        EXPECT_EQ(FolderEntries(temp.Path() + "ro"), std::vector<std::string>{"lib.plb"});
        chmod((temp.Path() + "ro").c_str(), 0755);
      },
      {.unprivileged = true}));
}

TEST(SaveSafety, SavedFileKeepsItsPermissions) {
  TempDir temp;
  std::string path = temp.Write("lib.plb", "Name=A\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  TLibraryReader library;
  library.LoadFromFile(path);
  library.SetName("B");
  library.Save();
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadBytes(path), "Name=B\r\n");
}

}  // namespace
