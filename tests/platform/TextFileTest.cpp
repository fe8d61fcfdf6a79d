#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "FileSizeLimit.h"
#include "NotAFile.h"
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

struct stat StatOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

TEST(TextFileTest, ReadsBytesExactly) {
  TempDir dir;
  const std::string bytes("line\r\n\x95\x5C\0end\n", 13);
  dir.Write("a.txt", bytes);
  std::string read = "old";
  EXPECT_TRUE(ReadWholeFile(dir.Path() + "a.txt", read));
  EXPECT_EQ(read, bytes);
}

// A file that holds more than the size it had when opened (a file of the kernel's, sized 0, or one
// that grew meanwhile) is read to its end, and its stamp is that of everything read.
TEST(TextFileTest, AFileLargerThanItsSizeIsReadToItsEnd) {
  std::string bytes;
  FileStamp stamp;
  ASSERT_TRUE(ReadWholeFile("/proc/self/status", bytes, &stamp));
  EXPECT_GT(bytes.size(), 100u);
  EXPECT_EQ(bytes.substr(0, 5), "Name:");
  EXPECT_EQ(bytes.back(), '\n');
  EXPECT_EQ(stamp.size, bytes.size());
}

TEST(TextFileTest, MissingFileReadsAsNothing) {
  TempDir dir;
  std::string read = "old";
  FileStamp stamp{true, 1, {1, 2}, "x"};
  EXPECT_FALSE(ReadWholeFile(dir.Path() + "missing.txt", read, &stamp));
  EXPECT_EQ(read, "");
  EXPECT_EQ(stamp, FileStamp());
  EXPECT_TRUE(stamp.identity.empty());
  EXPECT_FALSE(ReadWholeFile(dir.Path() + "no-folder/missing.txt", read));
  EXPECT_EQ(StampOf(dir.Path() + "missing.txt"), FileStamp());
}

// ---------------------------------------------------------------------------------------------
// Only regular files: each kind of thing that is no file, refused at once by every operation.

class NotAFileTest : public testing::TestWithParam<NotAFile> {};

void ExpectRefused(const std::string& path, const char* operation,
                   const std::function<void()>& attempt) {
  try {
    attempt();
    ADD_FAILURE() << operation << " did not refuse " << path;
  } catch (const ENotAFile& error) {
    EXPECT_EQ(error.Path(), path) << operation;
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
  }
}

// A reader that waited for a writer or read without end would hang: the child's deadline fails it.
TEST_P(NotAFileTest, IsRefusedAtOnceWithItsPath) {
  EXPECT_TRUE(RunInChild(
      [] {
        TempDir dir;
        const std::string path = dir.Path() + "doc.plb";
        MakeNotAFile(GetParam(), path);
        std::string bytes;
        ExpectRefused(path, "ReadWholeFile", [&] { ReadWholeFile(path, bytes); });
        ExpectRefused(path, "StampOf", [&] { StampOf(path); });
        ExpectRefused(path, "CheckRegularFile", [&] { CheckRegularFile(path); });
        ExpectRefused(path, "WriteWholeFile", [&] { WriteWholeFile(path, "new"); });
        ExpectRefused(path, "CreateEmptyFile", [&] { CreateEmptyFile(path); });
      },
      {.deadline = std::chrono::seconds(5)}));
}

INSTANTIATE_TEST_SUITE_P(TextFileTest, NotAFileTest, testing::ValuesIn(kNotAFileKinds),
                         [](const testing::TestParamInfo<NotAFile>& test) {
                           return std::string(NameOf(test.param));
                         });

TEST(TextFileTest, RegularFilesPassTheCheck) {
  TempDir dir;
  EXPECT_NO_THROW(CheckRegularFile(dir.Write("a.txt", "x")));
  EXPECT_NO_THROW(CheckRegularFile(dir.Path() + "missing.txt"));
  EXPECT_NO_THROW(CheckRegularFile(""));
}

// ---------------------------------------------------------------------------------------------
// Stamps

// The hash of bytes given in pieces is the hash of them given at once, however they are cut:
// lengths on either side of where the hash takes short inputs otherwise, of its stripes and of
// its blocks, cut at and around those places too.
TEST(TextFileTest, StampHashDoesNotDependOnTheSplits) {
  std::string bytes(5000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  const size_t lengths[] = {0, 1, 3, 4, 8, 9, 16, 17, 128, 129, 240, 241, 256, 1025, 5000};
  const std::vector<std::vector<size_t>> cuts = {
      {0},   {1},        {7, 8},          {16},       {17, 18},     {63, 64, 65},
      {128}, {240, 241}, {255, 256, 257}, {512, 513}, {1024, 1088}, {1, 2000, 2001, 4999}};
  auto whole = [](std::string_view text) {
    StampHash hash;
    hash.Add(text);
    return hash.Result();
  };
  for (const size_t length : lengths) {
    const std::string_view text = std::string_view(bytes).substr(0, length);
    for (const std::vector<size_t>& cut : cuts) {
      StampHash hash;
      size_t from = 0;
      for (const size_t to : cut) {
        if (to > length) break;
        hash.Add(text.substr(from, to - from));
        from = to;
      }
      hash.Add(text.substr(from));
      EXPECT_EQ(hash.Result(), whole(text)) << length << " cut at " << testing::PrintToString(cut);
    }
    StampHash byBytes;
    for (const char byte : text) byBytes.Add(std::string_view(&byte, 1));
    EXPECT_EQ(byBytes.Result(), whole(text)) << length << " a byte at a time";
  }
  // Lengths that differ only in trailing zero bytes are told apart.
  EXPECT_NE(whole(std::string(8, '\0')), whole(std::string(9, '\0')));
}

// A save hashes the pieces it writes, a read the pieces it reads: the stamps agree however the
// bytes were cut.
TEST(TextFileTest, StampDoesNotDependOnThePieces) {
  const std::string text = "Name=Library\r\n\x95\x5C" + std::string(40, 'x') + "end";
  const std::vector<std::vector<size_t>> cuts = {{0}, {1}, {9}, {text.size()}, {3, 5}, {9, 10}};
  for (const std::vector<size_t>& cut : cuts) {
    TempDir dir;
    const std::string path = dir.Path() + "doc.plb";
    SafeFileWriter writer(path);
    size_t from = 0;
    for (size_t to : cut) {
      writer.Write(std::string_view(text).substr(from, to - from));
      from = to;
    }
    writer.Write(std::string_view(text).substr(from));
    const FileStamp written = writer.Commit();
    std::string bytes;
    FileStamp read;
    ASSERT_TRUE(ReadWholeFile(path, bytes, &read));
    EXPECT_EQ(written, read) << testing::PrintToString(cut);
    EXPECT_EQ(written, StampOf(path)) << testing::PrintToString(cut);
  }
}

TEST(TextFileTest, StampsTellWhetherTheContentChanged) {
  const struct {
    const char* what;
    std::optional<std::string> now;  // nullopt: removed
    bool same;
  } cases[] = {
      {"the same bytes written again", "Name=A\r\nFile=b.txt\r\n", true},
      {"one byte changed", "Name=B\r\nFile=b.txt\r\n", false},
      {"the last byte changed", "Name=A\r\nFile=b.txt\r\r", false},
      {"two words swapped", "File=b.tName=A\r\nxt\r\n", false},
      {"a zero byte more", std::string("Name=A\r\nFile=b.txt\r\n\0", 21), false},
      {"emptied", "", false},
      {"removed", std::nullopt, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.Write("doc.plb", "Name=A\r\nFile=b.txt\r\n");
    std::string bytes;
    FileStamp read;
    ASSERT_TRUE(ReadWholeFile(path, bytes, &read));
    EXPECT_EQ(read, StampOf(path)) << c.what;
    EXPECT_EQ(read.size, 20u);
    if (c.now)
      dir.Write("doc.plb", *c.now);
    else
      std::filesystem::remove(path);
    EXPECT_EQ(StampOf(path) == read, c.same) << c.what;
    EXPECT_EQ(StampOf(path).exists, c.now.has_value()) << c.what;
  }
}

TEST(TextFileTest, WriteGivesTheStampOfWhatItWrote) {
  TempDir dir;
  const std::string path = dir.Path() + "doc.plb";
  const FileStamp written = WriteWholeFile(path, "abc");
  EXPECT_EQ(written, StampOf(path));
  EXPECT_EQ(StampOf(path).size, 3u);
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

// The special bits too: a shared folder's document may be setgid or sticky.
TEST(TextFileTest, WriteKeepsModeOwnerAndGroupOfAnExistingFile) {
  for (mode_t mode : {0664, 02754, 01640}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    std::string path = dir.Write("doc.plb", "old");
    // Root may give the file to anyone; another user keeps its own. A change of owner clears
    // the setgid bit, so the mode comes after it.
    if (geteuid() == 0) {
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    const struct stat before = StatOf(path);
    WriteWholeFile(path, "new");
    EXPECT_EQ(ModeOf(path), mode);
    EXPECT_EQ(StatOf(path).st_uid, before.st_uid);
    EXPECT_EQ(StatOf(path).st_gid, before.st_gid);
  }

  TempDir dir;
  mode_t old = umask(022);
  WriteWholeFile(dir.Path() + "fresh.plb", "new");
  umask(old);
  EXPECT_EQ(ModeOf(dir.Path() + "fresh.plb"), 0644u);
}

// A save that cannot keep the group (the saver is not in it) leaves the file in the saver's
// group: the old group's rights and its setgid bit do not pass to that group.
TEST(TextFileTest, SaveThatCannotKeepTheGroupGivesTheNewOneNoMoreThanEveryoneHad) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner and group";
  TempDir shared;
  ASSERT_EQ(chmod(shared.Path().c_str(), 0777), 0);
  struct Case {
    uid_t owner;
    mode_t before, after;
  };
  // The saver is user and group 65534; the file's group is root's.
  for (const Case& c : {Case{65534, 0664, 0644}, Case{65534, 02660, 0600}, Case{0, 0676, 0666}}) {
    SCOPED_TRACE(c.before);
    const std::string path = shared.Write("doc.plb", "old");
    ASSERT_EQ(chown(path.c_str(), c.owner, 0), 0);
    ASSERT_EQ(chmod(path.c_str(), c.before), 0);
    EXPECT_TRUE(RunInChild([&path] { WriteWholeFile(path, "new"); }, {.unprivileged = true}));
    EXPECT_EQ(shared.Read("doc.plb"), "new");
    EXPECT_EQ(StatOf(path).st_gid, 65534u);
    EXPECT_EQ(ModeOf(path), c.after);
  }
}

// The new bytes reach the disk before the new file gets a name: a power cut after the rename
// must not leave the document empty. The save is traced in a run of this test program of its
// own, which PWB_TRACED_SAVE tells where to save.
TEST(TextFileTest, NewFileIsSyncedBeforeItIsLinkedIn) {
  if (const char* target = std::getenv("PWB_TRACED_SAVE")) {
    WriteWholeFile(target, "new");
    return;
  }
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  TempDir dir;
  const std::string path = dir.Write("doc.plb", "old");
  const std::string trace = dir.Path() + "trace";
  // The leak check of a sanitizer build cannot run under a tracer.
  const std::string command =
      "PWB_TRACED_SAVE='" + path +
      "' ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq -o '" +
      trace + "' -e trace=fsync,fdatasync,linkat,rename,renameat,renameat2 /proc/" +
      std::to_string(getpid()) +
      "/exe --gtest_filter=TextFileTest.NewFileIsSyncedBeforeItIsLinkedIn >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(dir.Read("doc.plb"), "new");
  // The calls in their order, by name.
  std::vector<std::string> calls;
  std::istringstream lines(dir.Read("trace"));
  for (std::string line; std::getline(lines, line);) {
    for (const char* call : {"fsync", "fdatasync", "linkat", "rename"}) {
      const size_t at = line.find(std::string(call));
      if (at != std::string::npos && (at == 0 || line[at - 1] == ' ')) {
        calls.push_back(call);
        break;
      }
    }
  }
  const auto first = [&](const char* call) {
    return std::find(calls.begin(), calls.end(), call) - calls.begin();
  };
  const auto firstSync = std::min(first("fsync"), first("fdatasync"));
  ASSERT_LT(firstSync, static_cast<long>(calls.size())) << "never synced";
  EXPECT_LT(firstSync, first("linkat"));
  EXPECT_LT(firstSync, first("rename"));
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

// Root may write anything: the permissions are checked as an unprivileged user.
TEST(TextFileTest, ReadOnlyDocumentIsNotReplaced) {
  EXPECT_TRUE(RunInChild(
      [] {
        TempDir dir;
        std::string path = dir.Write("doc.plb", "old");
        chmod(path.c_str(), 0444);
        EXPECT_THROW(WriteWholeFile(path, "new"), EInOutError);
        EXPECT_EQ(dir.Read("doc.plb"), "old");
      },
      {.unprivileged = true}));
}

// Where no file may be created, a document is refused untouched: only a new file put in its
// place replaces it whole. A new document there fails as any file that cannot be created.
TEST(TextFileTest, FolderWithoutRoomForANewFileRefusesTheSave) {
  EXPECT_TRUE(RunInChild(
      [] {
        TempDir dir;
        const std::string old = "old document, longer than the new one";
        std::string path = dir.Write("ro/doc.plb", old);
        const struct stat before = StatOf(path);
        ASSERT_EQ(chmod((dir.Path() + "ro").c_str(), 0555), 0);
        try {
          WriteWholeFile(path, "new");
          ADD_FAILURE() << "the save was not refused";
        } catch (const EReadOnlyFolder& e) {
          EXPECT_EQ(e.Path(), path);
          EXPECT_EQ(e.ErrorCode(), EACCES);
          EXPECT_EQ(e.Folder(), dir.Path() + "ro/");
          EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_EQ(dir.Read("ro/doc.plb"), old);
        EXPECT_EQ(StatOf(path).st_ino, before.st_ino);
        EXPECT_EQ(StatOf(path).st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        try {
          WriteWholeFile(dir.Path() + "ro/fresh.plb", "new");
          ADD_FAILURE() << "a new file was created";
        } catch (const EReadOnlyFolder&) {
          ADD_FAILURE() << "a new file has no previous bytes to keep";
        } catch (const EInOutError& e) {
          EXPECT_EQ(e.ErrorCode(), EACCES);
        }
        EXPECT_EQ(FilesIn(dir.Path() + "ro"), 1);
        chmod((dir.Path() + "ro").c_str(), 0755);
      },
      {.unprivileged = true}));
}

// A save killed part way, at several points of the new bytes: the next read finds the old
// document or, once every byte was written, the new one, whole; never a mix of the two.
struct KilledSave {
  const char* name;
  bool readOnlyFolder;
  rlim_t cut;  // the bytes of the new document written before the kill
};

constexpr std::size_t kPiece = 65536;
constexpr std::size_t kNewSize = 3 * kPiece + 100;

void PrintTo(const KilledSave& c, std::ostream* out) { *out << c.name; }

class KilledSaveTest : public testing::TestWithParam<KilledSave> {};

TEST_P(KilledSaveTest, LeavesTheOldOrTheNewDocumentWhole) {
  const KilledSave c = GetParam();
  EXPECT_TRUE(RunInChild(
      [&] {
        TempDir dir;
        const std::string old(100000, 'o');
        const std::string fresh(kNewSize, 'n');
        const std::string path = dir.Write("folder/doc.plb", old);
        const std::string folder = dir.Path() + "folder";
        if (c.readOnlyFolder) {
          ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        }
        const SaveEnd end = SaveKilledPartWay(
            [&] {
              SafeFileWriter writer(path);
              for (std::size_t at = 0; at < fresh.size(); at += kPiece)
                writer.Write(std::string_view(fresh).substr(at, kPiece));
              writer.Commit();
            },
            c.cut);
        const bool whole = c.cut >= kNewSize;
        EXPECT_EQ(end, c.readOnlyFolder ? SaveEnd::Threw
                       : whole          ? SaveEnd::Saved
                                        : SaveEnd::Killed);
        std::string read;
        ASSERT_TRUE(ReadWholeFile(path, read));
        const bool isNew = read == fresh;
        EXPECT_TRUE(isNew || read == old) << read.size() << " bytes, neither old nor new";
        EXPECT_EQ(isNew, whole && !c.readOnlyFolder);
        chmod(folder.c_str(), 0755);
        // The next save finds nothing of the killed one in its way, and leaves none of it.
        WriteWholeFile(path, "next");
        EXPECT_EQ(dir.Read("folder/doc.plb"), "next");
        EXPECT_EQ(FilesIn(folder), 1);
      },
      {.unprivileged = true}));
}

INSTANTIATE_TEST_SUITE_P(
    TextFileTest, KilledSaveTest,
    testing::Values(KilledSave{"AtTheFirstByte", false, 1},
                    KilledSave{"AtTheEndOfAPiece", false, kPiece},
                    KilledSave{"PastTheOldSize", false, 100001},
                    KilledSave{"BeforeTheLastByte", false, kNewSize - 1},
                    KilledSave{"AfterTheLastByte", false, kNewSize},
                    KilledSave{"ReadOnlyFolderAtTheFirstByte", true, 1},
                    KilledSave{"ReadOnlyFolderAtTheEndOfAPiece", true, kPiece},
                    KilledSave{"ReadOnlyFolderAfterTheLastByte", true, kNewSize}),
    [](const testing::TestParamInfo<KilledSave>& test) { return std::string(test.param.name); });

// Only a rename keeps the document whole through any failure, so a second name of the file keeps
// the previous content.
TEST(TextFileTest, HardLinkKeepsThePreviousContent) {
  TempDir dir;
  std::string path = dir.Write("doc.plb", "old");
  std::string other = dir.Path() + "other.plb";
  ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
  WriteWholeFile(path, "new");
  EXPECT_EQ(dir.Read("doc.plb"), "new");
  EXPECT_EQ(dir.Read("other.plb"), "old");
}

// A save killed between writing and renaming: the child ends without the writer's destructor.
TEST(TextFileTest, SaveKilledBeforeTheRenameLeavesNoFile) {
  TempDir dir;
  std::string path = dir.Write("doc.plb", "old");
  EXPECT_TRUE(RunInChild([&] {
    SafeFileWriter writer(path);
    writer.Write("new");
    _exit(0);
  }));
  EXPECT_EQ(FilesIn(dir.Path()), 1);
  EXPECT_EQ(dir.Read("doc.plb"), "old");
}

TEST(TextFileTest, NextSaveRemovesTheNamedFilesOfEndedSavesOnly) {
  TempDir dir;
  std::string path = dir.Write("doc.plb", "old");
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  const std::string leftover = SaveFilePrefix(ended) + "abc";
  const std::string running = SaveFilePrefix(1) + "abc";  // init runs as long as the system
  const std::string foreign = ".pwb-save-elsewhere";
  for (const std::string& name : {leftover, running, foreign}) dir.Write(name, "x");
  WriteWholeFile(path, "new");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + leftover));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + running));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + foreign));
  EXPECT_EQ(FilesIn(dir.Path()), 3);

  // Another user's save, alive, cannot be signalled (EPERM): its file stays. Root can signal
  // anyone, so root saves here as another user, beside this program's own file.
  if (geteuid() != 0) return;
  TempDir shared;
  ASSERT_EQ(chmod(shared.Path().c_str(), 0777), 0);
  const std::string live = SaveFilePrefix(getpid()) + "abc";
  shared.Write(live, "x");
  const std::string document = shared.Write("doc.plb", "old");
  ASSERT_EQ(chmod(document.c_str(), 0666), 0);
  const pid_t saver = fork();
  if (saver == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    try {
      WriteWholeFile(document, "new");
    } catch (...) {
      _exit(3);
    }
    _exit(0);
  }
  ASSERT_GT(saver, 0);
  int status = 0;
  ASSERT_EQ(waitpid(saver, &status, 0), saver);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(shared.Read("doc.plb"), "new");
  EXPECT_TRUE(std::filesystem::exists(shared.Path() + live));
}

// A file size limit makes the write itself fail part way, also for root.
TEST(TextFileTest, WriteFailingPartWayKeepsTheOldFile) {
  TempDir dir;
  std::string path = dir.Write("doc.plb", "old document");
  bool raised = false;
  {
    FileSizeLimit limit(4096);
    try {
      WriteWholeFile(path, std::string(1 << 20, 'x'));
    } catch (const EInOutError& e) {
      raised = e.ErrorCode() == EFBIG && e.Path() == path;
    }
  }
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

// Reading ahead on several threads gives what ReadWholeFile gives, in the order of the paths, and
// leaves to ReadWholeFile every path that it would refuse or find empty-handed, and large files.
TEST(TextFileTest, ReadAheadGivesWhatAReadGivesInOrderAndLeavesTheRest) {
  TempDir dir;
  std::vector<std::string> paths;
  std::vector<bool> readable;
  // Enough paths for several threads; every kind of thing that is no regular file among them.
  for (int i = 0; i < 1200; ++i) {
    const std::string name = "f" + std::to_string(i);
    switch (i % 100) {
      case 7:
        paths.push_back(dir.Path() + name + "-missing");
        readable.push_back(false);
        break;
      case 13:
        paths.push_back(dir.Path() + kHyo + name);  // a name in the code page
        dir.Write("表" + name, "Name=" + name + "\r\n");
        readable.push_back(true);
        break;
      case 21:
        paths.push_back(dir.Path() + name + "-empty");
        dir.Write(name + "-empty", "");
        readable.push_back(true);
        break;
      case 30:  // too large to be read ahead
        paths.push_back(dir.Write(name, std::string(kMostBytesAhead + 1, 'x')));
        readable.push_back(false);
        break;
      case 42:
      case 43:
      case 44:
      case 45: {
        const NotAFile kind = kNotAFileKinds[i % 100 - 42];
        paths.push_back(dir.Path() + name);
        MakeNotAFile(kind, paths.back());
        readable.push_back(false);
        break;
      }
      default:
        paths.push_back(dir.Write(name, "Name=" + name + "\r\n" + std::string(i % 50, 'x')));
        readable.push_back(true);
    }
  }
  std::vector<AheadRead> reads = ReadFilesAhead(paths);
  ASSERT_EQ(reads.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    EXPECT_EQ(reads[i].read, readable[i]);
    if (!readable[i]) {
      EXPECT_TRUE(reads[i].bytes.empty());
      continue;
    }
    std::string bytes;
    FileStamp stamp;
    ASSERT_TRUE(ReadWholeFile(paths[i], bytes, &stamp));
    EXPECT_EQ(reads[i].bytes, bytes);
    EXPECT_EQ(reads[i].stamp, stamp);
    EXPECT_EQ(reads[i].stamp.identity, stamp.identity);
    EXPECT_FALSE(stamp.identity.empty());
  }
}
