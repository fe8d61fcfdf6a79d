/*
 * Exercises TRegistry, a registry of keys and typed values kept in a text file. Each fixture test
 * gets its own store path in a TempDir, and a test often opens a second TRegistry on that path, so
 * that what it sees must have gone through the file and not through the writer's memory. OpenKey
 * sets the current key that reads and writes then use. Failure tests also compare the file's
 * bytes, since a refused or failed operation must leave the store unchanged. The last test covers
 * where the default store lies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "TempDir.h"
#include "TempUserFolders.h"
#include "platform/Registry.h"

using namespace platform;

namespace {

const std::string kHyo = "\x95\x5C";  // 表 in CP932: its second byte is "\"

class RegistryTest : public testing::Test {
 protected:
  std::string StorePath() const { return dir.Path() + "store/classes.reg"; }
  // Returns a new object on the same file at every call, which lets a test check the stored state
  // independently of the object that wrote it.
  TRegistry Registry() const { return TRegistry(StorePath()); }

  TempDir dir;
};

TEST_F(RegistryTest, CreatesMissingKeysWithTheKeysAboveThemOnlyWhenAsked) {
  TRegistry registry = Registry();
  EXPECT_FALSE(registry.OpenKey("Class\\shell\\open", false));
  EXPECT_FALSE(registry.HasCurrentKey());
  // A failed open without leave to create must not write anything to the store.
  EXPECT_EQ(ReadBytes(StorePath()), "");

  ASSERT_TRUE(registry.OpenKey("Class\\shell\\open", true));
  EXPECT_EQ(registry.CurrentPath(), "Class\\shell\\open");
  for (const char* key : {"Class", "Class\\shell", "Class\\shell\\open"})
    EXPECT_TRUE(Registry().KeyExists(key)) << key;
  EXPECT_FALSE(Registry().KeyExists("Class\\shell\\edit"));
  // Opening an existing key without leave to create it.
  EXPECT_TRUE(Registry().OpenKey("Class\\shell", false));
}

TEST_F(RegistryTest, KeepsDefaultAndNamedValuesOfBothTypesAcrossReaders) {
  TRegistry writer = Registry();
  ASSERT_TRUE(writer.OpenKey("Class", true));
  writer.WriteString("", "The description");
  writer.WriteInteger("EditFlags", 0);
  writer.WriteInteger("BrowserFlags", 8);
  writer.WriteInteger("Negative", -2);
  writer.WriteString("Text", "v");

  TRegistry reader = Registry();
  // Opened in lower case although created as Class: key lookup ignores case, as value lookup does
  // below.
  ASSERT_TRUE(reader.OpenKey("class", false));
  EXPECT_EQ(reader.ReadString(""), "The description");
  EXPECT_EQ(reader.GetDataType(""), TRegDataType::rdString);
  EXPECT_EQ(reader.ReadInteger("BrowserFlags"), 8);
  EXPECT_EQ(reader.ReadInteger("editflags"), 0);
  EXPECT_EQ(reader.GetDataType("EditFlags"), TRegDataType::rdInteger);
  EXPECT_EQ(reader.ReadInteger("Negative"), -2);
  // Names come back in the order of writing, not sorted, and the default value is listed under the
  // empty name.
  EXPECT_EQ(reader.GetValueNames(),
            (std::vector<std::string>{"", "EditFlags", "BrowserFlags", "Negative", "Text"}));
  EXPECT_TRUE(reader.ValueExists("TEXT"));
  EXPECT_FALSE(reader.ValueExists("Missing"));
  EXPECT_EQ(reader.GetDataType("Missing"), TRegDataType::rdUnknown);
  // A missing text reads as empty, but a missing integer raises an exception, so callers that need
  // to tell a missing text from an empty one must ask ValueExists.
  EXPECT_EQ(reader.ReadString("Missing"), "");
  EXPECT_THROW(reader.ReadInteger("Text"), ERegistryException);
  EXPECT_THROW(reader.ReadString("EditFlags"), ERegistryException);
  EXPECT_THROW(reader.ReadInteger("Missing"), ERegistryException);
}

TEST_F(RegistryTest, OverwritesAValueOfAnyTypeKeepingItsPlaceAndSpelling) {
  TRegistry registry = Registry();
  ASSERT_TRUE(registry.OpenKey("Class", true));
  registry.WriteInteger("Flags", 1);
  registry.WriteString("Other", "o");
  // Matches Flags in spite of its case, so it replaces the integer with a text in the same place
  // instead of adding a third value.
  registry.WriteString("FLAGS", "now a text");
  EXPECT_EQ(registry.GetValueNames(), (std::vector<std::string>{"Flags", "Other"}));
  EXPECT_EQ(registry.ReadString("flags"), "now a text");
  registry.WriteInteger("flags", 3);
  EXPECT_EQ(registry.ReadInteger("Flags"), 3);
}

TEST_F(RegistryTest, KeyNamesKeepTheSpellingTheyWereCreatedWith) {
  TRegistry registry = Registry();
  ASSERT_TRUE(registry.OpenKey(".PLB", true));
  ASSERT_TRUE(registry.OpenKey(".plb\\Shell", true));
  // Paths start at the root even while another key is open. Parts that exist already keep their
  // first spelling, so this adds only Open, below .PLB and Shell.
  ASSERT_TRUE(registry.OpenKey(".Plb\\shell\\Open", true));
  // With no current key, GetKeyNames lists the keys at the root.
  registry.CloseKey();
  EXPECT_EQ(registry.GetKeyNames(), std::vector<std::string>{".PLB"});
  ASSERT_TRUE(registry.OpenKey(".plb\\SHELL", false));
  EXPECT_EQ(registry.GetKeyNames(), std::vector<std::string>{"Open"});
}

TEST_F(RegistryTest, TextsOfEveryByteComeBackExactly) {
  // Texts that would break a careless file format: quotes, line breaks, a control byte,
  // backslashes next to a trail byte, and texts that look like the store's own syntax.
  const std::vector<std::string> texts = {
      "\"C:\\Program Files\\pwb.exe\" \"%1\"",
      "line\r\nbreak\ttab\x01",
      kHyo + "\\" + kHyo,
      "=dword:00000001",
      "[Section]",
      "; not a comment",
      "",
  };
  // Holds one real separator: the first backslash byte belongs to 表, so the parts are "Key 表" and
  // "sub]key". The bracket must not end the section's name early when the store is read.
  const std::string key = "Key " + kHyo + "\\sub]key";
  {
    TRegistry writer = Registry();
    ASSERT_TRUE(writer.OpenKey(key, true));
    // Each text serves as name and value, so both are tested for escaping; the empty one becomes
    // the default value.
    for (size_t i = 0; i < texts.size(); ++i) writer.WriteString(texts[i], texts[i]);
  }
  TRegistry reader = Registry();
  ASSERT_TRUE(reader.OpenKey(key, false));
  reader.CloseKey();
  EXPECT_EQ(reader.GetKeyNames(), std::vector<std::string>{"Key " + kHyo});
  ASSERT_TRUE(reader.OpenKey(key, false));
  for (const std::string& text : texts) EXPECT_EQ(reader.ReadString(text), text);
  EXPECT_EQ(reader.GetValueNames(), texts);
}

TEST_F(RegistryTest, DeletesAKeyWithEveryKeyBelowIt) {
  TRegistry registry = Registry();
  for (const char* key : {"Class\\shell\\open\\command", "Class\\shell\\edit\\command", "Other"})
    ASSERT_TRUE(registry.OpenKey(key, true));
  registry.WriteString("", "command");
  // Makes a key inside the doomed tree current, so that the deletion has to clear the current key
  // too.
  ASSERT_TRUE(registry.OpenKey("Class\\shell\\open\\command", false));
  EXPECT_TRUE(registry.DeleteKey("class"));
  EXPECT_FALSE(registry.HasCurrentKey());
  for (const char* key : {"Class", "Class\\shell", "Class\\shell\\edit\\command"})
    EXPECT_FALSE(registry.KeyExists(key)) << key;
  EXPECT_TRUE(registry.KeyExists("Other"));
  // Deleting a key that is not there is reported by the result, not by an exception.
  EXPECT_FALSE(registry.DeleteKey("Class"));
  EXPECT_FALSE(registry.DeleteKey("Missing\\below"));
}

TEST_F(RegistryTest, RefusesKeyNamesThatItCouldNotWriteBack) {
  TRegistry registry = Registry();
  // Empty parts are refused wherever they stand, and so are line breaks and zero bytes. The last
  // name needs its length given, or it would end at the zero byte as plain "a".
  const std::string keys[] = {"", "a\\\\b", "\\a", "a\\", "a\nb", std::string("a\0b", 3)};
  for (const std::string& key : keys)
    EXPECT_THROW(registry.OpenKey(key, true), ERegistryException) << key;
  EXPECT_EQ(ReadBytes(StorePath()), "");
}

TEST_F(RegistryTest, WritingWithoutAKeyIsAnError) {
  TRegistry registry = Registry();
  EXPECT_THROW(registry.WriteString("", "x"), ERegistryException);
  ASSERT_TRUE(registry.OpenKey("Gone", true));
  // Another object removes the key while the first still has it open. The next write must notice
  // this from the store and fail, not bring the key back.
  Registry().DeleteKey("Gone");
  EXPECT_THROW(registry.WriteInteger("EditFlags", 0), ERegistryException);
  EXPECT_FALSE(Registry().KeyExists("Gone"));
}

TEST_F(RegistryTest, AStoreThatCannotBeReadIsReportedWithItsLineAndKeptAsItWas) {
  const std::string broken = "[Class]\n@=\"open\"\nnot a value\n";
  dir.Write("store/classes.reg", broken);
  TRegistry registry = Registry();
  try {
    registry.OpenKey("Class\\shell", true);
    FAIL() << "no error";
  } catch (const ERegistryException& error) {
    EXPECT_NE(std::string(error.what()).find("store/classes.reg"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("line 3"), std::string::npos) << error.what();
  }
  // Lookups raise as well: answering false would pass an unreadable store off as one without the
  // key.
  EXPECT_THROW(registry.KeyExists("Class"), ERegistryException);
  EXPECT_THROW(registry.DeleteKey("Class"), ERegistryException);
  EXPECT_EQ(dir.Read("store/classes.reg"), broken);
}

TEST_F(RegistryTest, AValueThatCannotBeWrittenRaisesAndLeavesTheStoreAsItWas) {
  TRegistry registry = Registry();
  ASSERT_TRUE(registry.OpenKey("Class", true));
  registry.WriteString("", "before");
  const std::string before = ReadBytes(StorePath());
  {
    // The limit lasts for this block only; the comparisons after it run without it.
    FileSizeLimit limit;
    try {
      registry.WriteString("EditFlags", "a value that makes the store too long to be written");
      FAIL() << "no error";
    } catch (const ERegistryException& error) {
      EXPECT_NE(std::string(error.what()).find("EditFlags"), std::string::npos) << error.what();
    }
    EXPECT_THROW(registry.OpenKey("Class\\shell", true), ERegistryException);
    EXPECT_THROW(registry.DeleteKey("Class"), ERegistryException);
  }
  EXPECT_EQ(ReadBytes(StorePath()), before);
  // Asked of the same object whose writes failed, so the key must not linger in its memory either.
  EXPECT_FALSE(registry.KeyExists("Class\\shell"));
}

TEST(RegistryStore, LiesInTheConfigurationFolderOfTheBaseDirectories) {
  TempUserFolders user;
  EXPECT_EQ(TRegistry().StorePath(), user.Config() + "PelorinWebBuilder/classes_root.reg");
  // A relative folder is none; the one below HOME stands in.
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  // With HOME in the temporary folder, the fallback is .config below it.
  EXPECT_EQ(TRegistry().StorePath(),
            user.dir.Path() + ".config/PelorinWebBuilder/classes_root.reg");
  // An unset variable leads to the same fallback, this time proved by a key written to the file
  // there.
  unsetenv("XDG_CONFIG_HOME");
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(".plb", true));
  EXPECT_TRUE(user.dir.Read(".config/PelorinWebBuilder/classes_root.reg").find("[.plb]") !=
              std::string::npos);
}

}  // namespace
