/*
 * Checks how TIniFile reads values and when it trusts an earlier parse. The first test fixes the
 * rules of the format, each case with a new object. The later ones count parses with Reads() or
 * change the file behind a live object, since a parse may be kept only while the file is unchanged
 * and has been quiet for a while. The last one covers paths that are no regular files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "ChildProcess.h"
#include "TempDir.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"

using namespace platform;

namespace {

// A missing value means that the key was not found, which differs from an empty one: "Key=" is
// present and gives "".
struct ReadCase {
  const char* what;
  std::string file;
  std::string section;
  std::string key;
  std::optional<std::string> value;
};

TEST(IniFileTest, ProfileStringRules) {
  const std::string longValue(3000, 'v');
  // Some cases guard less obvious rules. One outer pair of quotes is removed, so ""x"" gives "x"
  // with its inner pair. Of two equal keys the first counts, in whatever case they are written. A
  // value of 3000 bytes is cut to 2047. In the section name 83 5D the second byte equals ']', so
  // the search for the closing bracket must step over whole characters of the code page.
  const ReadCase cases[] = {
      {"plain", "[S]\r\nKey=value\r\n", "S", "Key", "value"},
      {"LF line ends", "[S]\nKey=value\n", "S", "Key", "value"},
      {"no line end at the end", "[S]\r\nKey=value", "S", "Key", "value"},
      {"section and key ignore case", "[Sect]\r\nMyKey=v\r\n", "sECT", "mykey", "v"},
      {"spaces around name and value", "[ S ]\r\n  Key \t=  a b  \r\n", "S", "Key", "a b"},
      {"double quotes", "[S]\r\nKey=\" a b \"\r\n", "S", "Key", " a b "},
      {"single quotes", "[S]\r\nKey='x'\r\n", "S", "Key", "x"},
      {"only one pair removed", "[S]\r\nKey=\"\"x\"\"\r\n", "S", "Key", "\"x\""},
      {"unmatched quotes stay", "[S]\r\nKey=\"x'\r\n", "S", "Key", "\"x'"},
      {"a lone quote stays", "[S]\r\nKey=\"\r\n", "S", "Key", "\""},
      {"empty quotes", "[S]\r\nKey=\"\"\r\n", "S", "Key", ""},
      {"present but empty", "[S]\r\nKey=\r\n", "S", "Key", ""},
      {"value holds further =", "[S]\r\nKey=a=b\r\n", "S", "Key", "a=b"},
      {"first of two keys", "[S]\r\nKey=1\r\nkey=2\r\n", "S", "Key", "1"},
      {"absent key", "[S]\r\nOther=1\r\n", "S", "Key", std::nullopt},
      {"key in another section", "[T]\r\nKey=1\r\n[S]\r\nX=2\r\n", "S", "Key", std::nullopt},
      {"section ends at the next one", "[S]\r\n[T]\r\nKey=1\r\n", "S", "Key", std::nullopt},
      {"key before every section", "Key=1\r\n[S]\r\n", "S", "Key", std::nullopt},
      {"line without =", "[S]\r\nKey\r\n", "S", "Key", std::nullopt},
      {"comment line", "[S]\r\n;Key=1\r\nKey=2\r\n", "S", "Key", "2"},
      {"cut to 2047 bytes", "[S]\r\nKey=" + longValue + "\r\n", "S", "Key", std::string(2047, 'v')},
      {"code page key", "[S]\r\n\x95\x5C=v\r\n", "S", "\x95\x5C", "v"},
      {"section name with a ']' second byte", "[\x83\x5D]\r\nKey=v\r\n", "\x83\x5D", "Key", "v"},
      {"empty file", "", "S", "Key", std::nullopt},
  };
  TempDir dir;
  for (const ReadCase& c : cases) {
    // Every case rewrites the same file, and the new object makes sure that no parse of the case
    // before is used.
    TIniFile ini(dir.Write("a.ini", c.file));
    EXPECT_EQ(ini.ReadValue(c.section, c.key), c.value) << c.what;
    // The default replaces an absent key only; a key that is present but empty still reads as "".
    EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.value.value_or("default")) << c.what;
  }
}

TEST(IniFileTest, ReadsTheFileAfreshAtEveryUse) {
  TempDir dir;
  // The object is made before its file exists. A missing file is no error, and it is looked for
  // again at the next read.
  TIniFile ini(dir.Path() + "a.ini");
  EXPECT_EQ(ini.ReadString("S", "Key", "default"), "default");  // no file yet
  dir.Write("a.ini", "[S]\r\nKey=1\r\n");
  EXPECT_EQ(ini.ReadString("S", "Key", "default"), "1");
  dir.Write("a.ini", "[S]\r\nKey=2\r\n");
  EXPECT_EQ(ini.ReadString("S", "Key", "default"), "2");
}

// Sets a file's modification time an hour back, as the files of an installed program are.
void Age(const std::string& path) {
  // Without this a file just written counts as still changing and is parsed at each read, so tests
  // of the kept parse must call it before they read.
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

TEST(IniFileTest, AQuietFileIsParsedOnceForAllItsReads) {
  TempDir dir;
  const std::string path = dir.Write("a.ini", "[S]\r\nKey=1\r\n[T]\r\nKey=2\r\n");
  Age(path);
  TIniFile ini(path);
  // These are 100 reads over two sections, with names in differing case, and they must all be
  // served by one parse.
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(ini.ReadString("S", "Key", ""), "1");
    EXPECT_EQ(ini.ReadString("t", "key", ""), "2");
  }
  EXPECT_EQ(ini.Reads(), 1);
}

// Every change to a parsed file shows in its identity or stamp and is seen at the next read,
// even one that keeps the size and sets the modification time back.
TEST(IniFileTest, EveryChangeOfAParsedFileIsSeen) {
  struct Change {
    const char* what;
    std::function<void(TempDir&, const std::string&)> make;
    std::optional<std::string> value;
  };
  // Puts the modification time back after the change, so that neither it nor an equal size gives
  // the change away. What still differs is the status change time, which the system renews on its
  // own, or the file's identity.
  const auto keepTime = [](const std::string& path, const std::function<void()>& change) {
    const auto time = std::filesystem::last_write_time(path);
    change();
    std::filesystem::last_write_time(path, time);
  };
  const Change changes[] = {
      {"rewritten in place, same size",
       [](TempDir& dir, const std::string&) { dir.Write("a.ini", "[S]\r\nKey=2\r\n"); }, "2"},
      {"rewritten in place, same size and time",
       [&](TempDir& dir, const std::string& path) {
         keepTime(path, [&] { dir.Write("a.ini", "[S]\r\nKey=3\r\n"); });
       },
       "3"},
      {"replaced by another file of the same size and time",
       [&](TempDir& dir, const std::string& path) {
         keepTime(path, [&] {
           // The second file gets the first one's time before it is renamed over it, so the path
           // then leads to a different file of equal size and time.
           const std::string other = dir.Write("b.ini", "[S]\r\nKey=4\r\n");
           std::filesystem::last_write_time(other, std::filesystem::last_write_time(path));
           std::filesystem::rename(other, path);
         });
       },
       "4"},
      {"grown", [](TempDir& dir, const std::string&) { dir.Write("a.ini", "[S]\r\nKey=five\r\n"); },
       "five"},
      {"removed", [](TempDir&, const std::string& path) { std::remove(path.c_str()); },
       std::nullopt},
  };
  for (const Change& change : changes) {
    // A new folder for each change, as some of them remove or replace the file.
    TempDir dir;
    const std::string path = dir.Write("a.ini", "[S]\r\nKey=1\r\n");
    Age(path);
    TIniFile ini(path);
    // The first read parses the aged file and the second may use that parse, so the change meets a
    // kept one. If either fails, the check after the change would prove nothing, hence ASSERT.
    ASSERT_EQ(ini.ReadValue("S", "Key"), "1") << change.what;
    ASSERT_EQ(ini.ReadValue("S", "Key"), "1") << change.what;
    change.make(dir, path);
    EXPECT_EQ(ini.ReadValue("S", "Key"), change.value) << change.what;
  }
}

// A file changed a moment ago may change again within the same tick of the file system's clock,
// unseen by its stamp: it is read afresh until it has been quiet a while.
TEST(IniFileTest, AFileChangedJustNowIsReadAtEveryUse) {
  TempDir dir;
  // The file is deliberately not aged here: three reads give three parses, where an aged file
  // needs one.
  TIniFile ini(dir.Write("a.ini", "[S]\r\nKey=1\r\n"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ini.ReadString("S", "Key", ""), "1");
  EXPECT_EQ(ini.Reads(), 3);
}

// Unlike a missing file, something that is no file is refused at every read, and never waited on.
TEST(IniFileTest, NoFileIsRefusedAtEveryRead) {
  // Opening a FIFO for reading waits for a writer, and /dev/zero has no end, so a mistake here
  // would hang. The child process and its deadline of five seconds turn that into a failure.
  EXPECT_TRUE(RunInChild(
      [] {
        TempDir dir;
        const std::string fifo = dir.Path() + "fifo.ini";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        for (const std::string& path : {fifo, dir.Path(), std::string("/dev/zero")}) {
          // Both ways of reading must throw, so the default "x" does not hide the error as it
          // would for a missing file.
          EXPECT_THROW(TIniFile(path).ReadValue("S", "Key"), ENotAFile) << path;
          EXPECT_THROW(TIniFile(path).ReadString("S", "Key", "x"), ENotAFile) << path;
        }
      },
      {.deadline = std::chrono::seconds(5)}));
}

}  // namespace
