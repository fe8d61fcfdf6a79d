/*
 * Checks path functions that take CP932 text, where the second byte of a character can equal a
 * backslash, and their conversion to and from native UTF-8 paths with slashes. The splitting,
 * conversion and relative path cases compare text alone, while the existence and same-file cases
 * build real files in a TempDir. Those write through native names and then query through names
 * passed to FromNativePath, so a wrong conversion shows up as a file not found.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <optional>
#include <string>

#include "TempDir.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"

using namespace platform;

namespace {

const std::string kHyo = "\x95\x5C";  // 表: the trail byte is "\"
const std::string kSo = "\x83\x5C";   // ソ

struct SplitCase {
  std::string path;
  std::string dir;
  std::string name;
};

// Directory and name must join back to the input: the directory keeps its delimiter, and a colon
// counts as one, so C:x.txt splits into C: and x.txt. A search for the last 5C byte would cut 表 in
// half.
TEST(PathsTest, SplitsAtTheLastDelimiterThatIsNoTrailByte) {
  const SplitCase cases[] = {
      {"magazine\\spring.pmg", "magazine\\", "spring.pmg"},
      {"a/b\\c", "a/b\\", "c"},
      {"C:x.txt", "C:", "x.txt"},
      {"folder\\", "folder\\", ""},
      {"plain.txt", "", "plain.txt"},
      {"", "", ""},
      {kHyo + "\\x.txt", kHyo + "\\", "x.txt"},
      {kHyo + "x.txt", "", kHyo + "x.txt"},
      {"dir\\" + kSo + kHyo, "dir\\", kSo + kHyo},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(ExtractFileDir(c.path), c.dir) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
  }
  EXPECT_EQ(LastDelimiter(kHyo + "x.txt"), std::string::npos);
  // The bytes are 95 5C 5C 78: index 1 is the trail byte of 表, so the real delimiter is at 2.
  EXPECT_EQ(LastDelimiter(kHyo + "\\x"), 2u);
}

TEST(PathsTest, NativePathTurnsBackslashesAndTheCodePage) {
  EXPECT_EQ(NativePath("a\\" + kHyo + "\\b"), "a/表/b");
  EXPECT_EQ(NativePath(kSo + "\\" + kHyo), "ソ/表");
  EXPECT_EQ(NativePath("/abs/file.txt"), "/abs/file.txt");
  EXPECT_EQ(FromNativePath("a/表"), "a/" + kHyo);
}

TEST(PathsTest, ExpandFileNameUsesTheCurrentDirectory) {
  // Qt gives the folder in Unicode, while ExpandFileName answers in the code page, so the expected
  // prefix is converted first.
  std::string cwd = FromNativePath(QDir::currentPath().toStdString());
  EXPECT_EQ(ExpandFileName("sub\\" + kHyo + ".plb"), cwd + "/sub/" + kHyo + ".plb");
  EXPECT_EQ(ExpandFileName("a\\..\\b.plb"), cwd + "/b.plb");
  EXPECT_EQ(ExpandFileName("/x/./y.plb"), "/x/y.plb");
  // The closing delimiter survives expansion, so a folder path stays recognisable as one.
  EXPECT_EQ(ExpandFileName("sub\\"), cwd + "/sub/");
}

TEST(PathsTest, ExistenceTellsFilesFromFolders) {
  TempDir dir;
  dir.Write("表/f.txt", "x");
  std::string folder = FromNativePath(dir.Path()) + kHyo;
  EXPECT_TRUE(DirectoryExists(folder));
  EXPECT_FALSE(FileExists(folder));
  EXPECT_TRUE(FileExists(folder + "\\f.txt"));
  EXPECT_FALSE(DirectoryExists(folder + "\\f.txt"));
  EXPECT_FALSE(FileExists(folder + "\\missing.txt"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(DirectoryExists(""));
}

TEST(PathsTest, SameFileSeesThroughEverySpellingOfOneFile) {
  TempDir dir;
  const std::string file = dir.Write("表/f.txt", "x");
  dir.Write("表/other.txt", "x");
  // The symbolic and the hard link have names unrelated to the target's. The hard link has no
  // target to resolve either, so it matches only if the files' identity is compared, not their
  // paths.
  ASSERT_EQ(symlink(file.c_str(), (dir.Path() + "link.txt").c_str()), 0);
  ASSERT_EQ(link(file.c_str(), (dir.Path() + "hard.txt").c_str()), 0);
  const std::string folder = FromNativePath(dir.Path());
  const std::string path = folder + kHyo + "\\f.txt";
  struct Case {
    std::string other;
    bool same;
  } cases[] = {
      {path, true},
      {folder + kHyo + "/../" + kHyo + "\\f.txt", true},
      {folder + kHyo + "\\\\f.txt", true},
      {folder + "link.txt", true},
      {folder + "hard.txt", true},
      {folder + kHyo + "\\other.txt", false},
      {folder + kHyo + "\\missing.txt", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameFile(path, c.other), c.same) << c.other;
  // Equal spellings are not enough: a file that does not exist is not even the same as itself.
  EXPECT_FALSE(SameFile(folder + "missing.txt", folder + "missing.txt"));
}

TEST(PathsTest, NativeProgramFileIsTheRunningTest) {
  std::string program = NativeProgramFile();
  EXPECT_TRUE(FileExists(program));
  // The expected name is that of the test executable, so renaming its build target means changing
  // this line.
  EXPECT_EQ(ExtractFileName(program), "platform_tests");
}

}  // namespace

// The folder counts with or without its closing slash, and the folder itself gives a dot. Parent
// steps are resolved before the comparison: /lib/a/../b.txt becomes /lib/b.txt and lies inside,
// /lib/../other/b.txt becomes /other/b.txt and does not.
TEST(PathsTest, RelativeNativePathOnlyWithinTheFolder) {
  struct Case {
    const char* path;
    const char* folder;
    std::optional<std::string> relative;
  } cases[] = {
      {"/lib/dic/words.txt", "/lib/", "dic/words.txt"},
      {"/lib/dic/words.txt", "/lib", "dic/words.txt"},
      {"/lib/texts/", "/lib/", "texts"},
      {"/lib", "/lib/", "."},
      {"/lib/a/../b.txt", "/lib/", "b.txt"},
      // A folder whose name begins as the base's does not lie in it.
      {"/library/b.txt", "/lib/", std::nullopt},
      {"/other/b.txt", "/lib/", std::nullopt},
      {"/lib/../other/b.txt", "/lib/", std::nullopt},
      {"relative/b.txt", "/lib/", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::RelativeNativePath(c.path, c.folder), c.relative) << c.path;
}
