#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

using namespace platform;

namespace {

const std::string kHyo = "\x95\x5C";  // 表 in CP932

int FilesIn(const std::string& folder) {
  int count = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(TextFileTest, ReadsBytesExactly) {
  TempDir dir;
  const std::string bytes("line\r\n\x95\x5C\0end\n", 13);
  dir.Write("a.txt", bytes);
  std::string read = "old";
  EXPECT_TRUE(ReadWholeFile(dir.Path() + "a.txt", read));
  EXPECT_EQ(read, bytes);
}

TEST(TextFileTest, MissingFileOrFolderReadsAsNothing) {
  TempDir dir;
  std::string read = "old";
  EXPECT_FALSE(ReadWholeFile(dir.Path() + "missing.txt", read));
  EXPECT_EQ(read, "");
  EXPECT_FALSE(ReadWholeFile(dir.Path(), read));
}

TEST(TextFileTest, WriteReplacesTheFileAndLeavesNoTemporary) {
  TempDir dir;
  dir.Write("sub/doc.plb", "old contents that are longer");
  WriteWholeFile(dir.Path() + "sub\\doc.plb", "new\r\n");
  EXPECT_EQ(dir.Read("sub/doc.plb"), "new\r\n");
  EXPECT_EQ(FilesIn(dir.Path() + "sub"), 1);

  WriteWholeFile(dir.Path() + kHyo + ".txt", "x");
  EXPECT_EQ(dir.Read("表.txt"), "x");
}

TEST(TextFileTest, WriteThroughALinkReplacesTheDocumentItNames) {
  TempDir dir;
  std::string real = dir.Write("real/lib.plb", "Name=A\r\n");
  std::string link = dir.Path() + "link.plb";
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  WriteWholeFile(link, "Name=B\r\n");
  EXPECT_EQ(dir.Read("real/lib.plb"), "Name=B\r\n");
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(FilesIn(dir.Path() + "real"), 1);
}

TEST(TextFileTest, WriteKeepsPermissionsOfAnExistingFile) {
  TempDir dir;
  std::string path = dir.Write("doc.plb", "old");
  chmod(path.c_str(), 0640);
  WriteWholeFile(path, "new");
  EXPECT_EQ(ModeOf(path), 0640u);

  mode_t old = umask(022);
  WriteWholeFile(dir.Path() + "fresh.plb", "new");
  umask(old);
  EXPECT_EQ(ModeOf(dir.Path() + "fresh.plb"), 0644u);
}

TEST(TextFileTest, FailedWriteRaisesWithThePath) {
  TempDir dir;
  dir.Write("folder/keep.txt", "keep");
  const std::string targets[] = {
      dir.Path() + "missing\\doc.plb",  // no folder to hold the temporary file
      dir.Path() + "folder",            // the rename cannot replace a folder
  };
  for (const std::string& target : targets) {
    try {
      WriteWholeFile(target, "new");
      ADD_FAILURE() << "no error for " << target;
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Path(), target);
      // The message spells the path as the file system does.
      EXPECT_NE(std::string(e.what()).find(ShownPath(target)), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(dir.Read("folder/keep.txt"), "keep");
  EXPECT_EQ(FilesIn(dir.Path()), 1);
}

// Root may write anything, so the refusal of a read-only document is seen only without it.
TEST(TextFileTest, ReadOnlyDocumentIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
  TempDir dir;
  std::string path = dir.Write("doc.plb", "old");
  chmod(path.c_str(), 0444);
  EXPECT_THROW(WriteWholeFile(path, "new"), EInOutError);
  EXPECT_EQ(dir.Read("doc.plb"), "old");
}

// A file size limit makes the write itself fail part way, also for root.
TEST(TextFileTest, WriteFailingPartWayKeepsTheOldFile) {
  TempDir dir;
  std::string path = dir.Write("doc.plb", "old document");
  std::string big(1 << 20, 'x');

  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool raised = false;
  try {
    WriteWholeFile(path, big);
  } catch (const EInOutError& e) {
    raised = e.ErrorCode() == EFBIG && e.Path() == path;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(raised);
  EXPECT_EQ(dir.Read("doc.plb"), "old document");
  EXPECT_EQ(FilesIn(dir.Path()), 1);
}

TEST(TextFileTest, CreateEmptyFileCreatesOrTruncates) {
  TempDir dir;
  std::string path = dir.Write("doc.txt", "contents");
  CreateEmptyFile(path);
  EXPECT_EQ(dir.Read("doc.txt"), "");
  CreateEmptyFile(dir.Path() + "new.txt");
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path() + "new.txt"));
  EXPECT_THROW(CreateEmptyFile(dir.Path() + "missing\\new.txt"), EInOutError);
}

}  // namespace
