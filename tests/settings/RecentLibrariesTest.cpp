#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempUserFolders.h"
#include "platform/Errors.h"
#include "settings/RecentLibraries.h"

namespace {

using Paths = std::vector<std::string>;

// Libraries a.plb … j.plb in a temporary folder, and the user's folders in another.
class RecentLibrariesTest : public testing::Test {
 protected:
  std::string Library(char name) const {
    return libraries.Write(std::string(1, name) + ".plb", "Name=x\r\n");
  }
  Paths Libraries(const std::string& names) const {
    Paths paths;
    for (char name : names) paths.push_back(libraries.Path() + name + ".plb");
    return paths;
  }
  void Open(const std::string& names) const {
    for (char name : names) recent.Add(Library(name));
  }

  TempUserFolders user;
  TempDir libraries;
  RecentLibraries recent;
};

TEST_F(RecentLibrariesTest, KeepsTheEightOpenedLastNewestFirstInTheConfigurationFolder) {
  EXPECT_EQ(recent.Existing(), Paths{});
  Open("abc");
  EXPECT_EQ(recent.Existing(), Libraries("cba"));
  EXPECT_EQ(recent.StorePath(), user.Config() + "PelorinWebBuilder/recent_libraries");
  EXPECT_EQ(user.dir.Read("config/PelorinWebBuilder/recent_libraries"),
            Libraries("c")[0] + "\n" + Libraries("b")[0] + "\n" + Libraries("a")[0] + "\n");

  // Opened again, a library moves up and is listed once.
  Open("a");
  EXPECT_EQ(recent.Existing(), Libraries("acb"));
  // The ninth pushes out the one opened longest ago.
  Open("defghi");
  EXPECT_EQ(recent.Existing(), Libraries("ihgfedac"));
  Open("j");
  EXPECT_EQ(recent.Existing(), Libraries("jihgfeda"));

  // A store of more, written by hand, offers its first eight.
  std::string store;
  for (const std::string& path : Libraries("abcdefghij")) store += path + "\n";
  user.dir.Write("config/PelorinWebBuilder/recent_libraries", store);
  EXPECT_EQ(recent.Existing(), Libraries("abcdefgh"));
}

TEST_F(RecentLibrariesTest, DropsALibraryThatIsGoneAlsoFromTheStore) {
  Open("abc");
  std::filesystem::remove(Libraries("b")[0]);
  EXPECT_EQ(recent.Existing(), Libraries("ca"));
  // Created again, it is not offered until it is opened again.
  Library('b');
  EXPECT_EQ(recent.Existing(), Libraries("ca"));
}

TEST_F(RecentLibrariesTest, LeavesOutWhatNoLineCanHold) {
  Open("a");
  recent.Add(libraries.Path() + "two\nlines.plb");
  recent.Add("");
  EXPECT_EQ(recent.Existing(), Libraries("a"));
}

TEST_F(RecentLibrariesTest, AStoreThatCannotBeWrittenRaisesWithItsName) {
  // A file where the program's folder should be.
  user.dir.Write("config/PelorinWebBuilder", "");
  try {
    Open("a");
    FAIL() << "no error";
  } catch (const platform::EError& error) {
    EXPECT_NE(std::string(error.what()).find("PelorinWebBuilder"), std::string::npos)
        << error.what();
  }
}

}  // namespace
