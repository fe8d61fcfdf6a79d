/*
 * Saves libraries and magazines while something stands in the way, then compares the disk and the
 * memory with what was there before. Most tests follow one path: a document is written to a
 * temporary folder, loaded, changed in memory, and saved under a file size limit, a folder mode or
 * a kill. The size limit lives in an inner block, so it is gone before the results are read. Tests
 * that depend on folder permissions run in a child process as an unprivileged user.
 */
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

// Sorted, since a directory iterator gives names in no set order. Tests compare the result with
// the one expected name, so a temporary file left beside the document shows up as an extra entry.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Passes only when the save throws EInOutError with this path and code, and with the path in its
// message. An error of another type is not caught here and fails the calling test.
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

// A document saved where its folder is not there (not yet, or no longer) is saved with its
// folders made.
TEST(SaveSafety, SaveUnderAMissingFolderMakesTheFolder) {
  TempDir temp;
  TLibraryReader library;
  // Neither the file nor its folder exists, yet the load raises nothing and the library keeps the
  // path for Save.
  library.LoadFromFile(temp.Path() + "missing/lib.plb");
  library.SetName("x");
  library.Save();
  EXPECT_EQ(temp.Read("missing/lib.plb"), "Name=x\r\n");

  const std::string path = temp.Write("magazines/m.pmg", "Name=Old\r\n");
  TMagazineReader magazine;
  magazine.LoadFromFile(path);
  // The folder goes after the load, so the save has to make it again and write from the tree in
  // memory.
  std::filesystem::remove_all(temp.Path() + "magazines");
  magazine.SetArticle("a.txt");
  magazine.Save();
  EXPECT_NE(temp.Read("magazines/m.pmg").find("a.txt"), std::string::npos);
}

// A file where a folder would be made is kept, and named.
TEST(SaveSafety, SaveUnderAFileUsedAsAFolder) {
  TempDir temp;
  temp.Write("file.txt", "keep");
  TLibraryReader library;
  library.LoadFromFile(temp.Path() + "file.txt/lib.plb");
  library.SetName("x");
  // The error names the path that could not be a folder, with its delimiter, and not the library
  // file below it.
  ExpectSaveFails(library, temp.Path() + "file.txt/", ENOTDIR);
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
  // Taken after SetName, so the comparison below shows that the failed save kept the change in
  // memory instead of going back to the file's content.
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
  // Each change saves by itself: the test calls no Save inside the limit, so the exception comes
  // out of the list method.
  struct Case {
    const char* name;
    std::function<void(TLibraryReader&)> change;
  } cases[] = {
      {"delete", [](TLibraryReader& library) { library.DeleteMagazine(0); }},
      {"move", [](TLibraryReader& library) { library.MoveMagazine(0, 1); }},
      {"insert",
       [](TLibraryReader& library) {
         // Index 1 lies between a.pmg and b.pmg, so a change taken back only in part would show in
         // the order.
         library.InsertMagazine(1, library.FindMagazine(library.Dir + "c.pmg"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    std::string path = temp.Write("lib.plb", original);
    TestHost host;
    host.Open(path);
    // Held to compare the object itself: entry 0 must be this same document afterwards, not
    // another one loaded from the same file.
    auto first = host.Library.GetMagazine(0);
    {
      FileSizeLimit limit;
      EXPECT_THROW(c.change(host.Library), platform::EInOutError);
    }
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(host.Texts(host.magazines), (std::vector<std::string>{"a.pmg", "b.pmg"}));
    EXPECT_EQ(host.Library.GetMagazine(0), first);
    // A save without the limit writes what the memory holds, so a change still left in the tree
    // would show in these bytes.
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
  // A change made after the refused load does not make the save possible: it throws as well.
  EXPECT_THROW(library.Save(), platform::EError);
  EXPECT_TRUE(std::filesystem::is_directory(temp.Path() + "lib.plb"));
  EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"lib.plb"});
}

// A folder where no file may be created (checked as an unprivileged user, since root may create
// files anywhere): the save is refused with a message that says why, the file stays as it was,
// and the library keeps the changes, which a later save writes.
TEST(SaveSafety, ReadOnlyFolderRefusesTheSaveAndKeepsTheChanges) {
  const std::string original = Fixture("library_sample.plb");
  EXPECT_TRUE(RunInChild(
      [&] {
        TempDir temp;
        std::string path = temp.Write("ro/lib.plb", original);
        TLibraryReader library;
        library.LoadFromFile(path);
        library.SetName("Changed");
        const std::string expected = library.Tree.SaveToText();
        // Mode 0555 lets the folder be listed and entered, but no file be created in it.
        ASSERT_EQ(chmod((temp.Path() + "ro").c_str(), 0555), 0);
        try {
          library.Save();
          ADD_FAILURE() << "the save was not refused";
        } catch (const platform::EError& error) {
          // The message is a text key with its arguments in brackets, first the library's path,
          // then its folder's.
          EXPECT_EQ(std::string(error.what()),
                    "doc_error_readonlyfolder[" + path + "][" + temp.Path() + "ro/]");
        }
        EXPECT_EQ(ReadBytes(path), original);
        EXPECT_EQ(FolderEntries(temp.Path() + "ro"), std::vector<std::string>{"lib.plb"});
        EXPECT_EQ(library.GetName(), "Changed");
        chmod((temp.Path() + "ro").c_str(), 0755);
        library.Save();
        EXPECT_EQ(ReadBytes(path), expected);
      },
      {.unprivileged = true}));
}

// A library save killed part way: the next open reads the old library or, once every byte was
// written, the new one, whole.
struct KilledSave {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  bool readOnlyFolder;
  rlim_t (*cut)(std::size_t size);  // the bytes of the new file written before the kill
};

void PrintTo(const KilledSave& c, std::ostream* out) { *out << c.name; }

class KilledLibrarySave : public testing::TestWithParam<KilledSave> {};

TEST_P(KilledLibrarySave, NextOpenReadsTheOldOrTheNewLibraryWhole) {
  const KilledSave c = GetParam();
  const std::string original = Fixture("library_sample.plb");
  EXPECT_TRUE(RunInChild(
      [&] {
        TempDir temp;
        const std::string path = temp.Write("folder/lib.plb", original);
        TLibraryReader library;
        library.LoadFromFile(path);
        // The old library as the tree writes it, which can differ from the bytes of the fixture.
        // So the reread tree is compared with this text, and the file itself with original.
        const std::string old = library.Tree.SaveToText();
        library.SetName("Changed");
        const std::string expected = library.Tree.SaveToText();
        if (c.readOnlyFolder) {
          ASSERT_EQ(chmod((temp.Path() + "folder").c_str(), 0555), 0);
        }
        // The cut counts bytes of the new text. With 100 bytes, HalfWay gives 50 and the save is
        // killed, while AfterTheLastByte gives 100 and it goes through.
        const rlim_t cut = c.cut(expected.size());
        const SaveEnd end = SaveKilledPartWay([&] { library.Save(); }, cut);
        // In a read-only folder the save throws whatever the cut is, so even a full cut leaves the
        // old file.
        const bool whole = cut >= expected.size() && !c.readOnlyFolder;
        EXPECT_EQ(end, c.readOnlyFolder ? SaveEnd::Threw
                       : whole          ? SaveEnd::Saved
                                        : SaveEnd::Killed);
        const std::string bytes = ReadBytes(path);
        EXPECT_EQ(bytes, whole ? expected : original);
        TLibraryReader next;
        next.LoadFromFile(path);
        EXPECT_EQ(next.Tree.SaveToText(), whole ? expected : old);
        chmod((temp.Path() + "folder").c_str(), 0755);
      },
      {.unprivileged = true}));
}

rlim_t FirstByte(std::size_t) { return 1; }
rlim_t HalfWay(std::size_t size) { return size / 2; }
rlim_t BeforeTheLastByte(std::size_t size) { return size - 1; }
rlim_t AfterTheLastByte(std::size_t size) { return size; }

INSTANTIATE_TEST_SUITE_P(
    SaveSafety, KilledLibrarySave,
    testing::Values(KilledSave{"AtTheFirstByte", false, FirstByte},
                    KilledSave{"HalfWay", false, HalfWay},
                    KilledSave{"BeforeTheLastByte", false, BeforeTheLastByte},
                    KilledSave{"AfterTheLastByte", false, AfterTheLastByte},
                    KilledSave{"ReadOnlyFolderAtTheFirstByte", true, FirstByte},
                    KilledSave{"ReadOnlyFolderHalfWay", true, HalfWay},
                    KilledSave{"ReadOnlyFolderAfterTheLastByte", true, AfterTheLastByte}),
    [](const testing::TestParamInfo<KilledSave>& test) { return std::string(test.param.name); });

TEST(SaveSafety, SavedFileKeepsItsPermissions) {
  TempDir temp;
  std::string path = temp.Write("lib.plb", "Name=A\r\n");
  // A new file under the common umask of 022 would get 0644, so a mode that was not carried over
  // would show.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  TLibraryReader library;
  library.LoadFromFile(path);
  library.SetName("B");
  library.Save();
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask leaves out the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadBytes(path), "Name=B\r\n");
}

}  // namespace
