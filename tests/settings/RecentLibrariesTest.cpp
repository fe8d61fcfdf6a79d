#include <gtest/gtest.h>

#include <cstdint>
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

TEST_F(RecentLibrariesTest, KeepsTheEightOpenedLastNewestFirstInTheStateFolder) {
  EXPECT_EQ(recent.Existing(), Paths{});
  Open("abc");
  EXPECT_EQ(recent.Existing(), Libraries("cba"));
  EXPECT_EQ(recent.StorePath(), user.State() + "PelorinWebBuilder/recent_libraries");
  EXPECT_EQ(user.dir.Read("state/PelorinWebBuilder/recent_libraries"),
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
  user.dir.Write("state/PelorinWebBuilder/recent_libraries", store);
  EXPECT_EQ(recent.Existing(), Libraries("abcdefgh"));
}

// The stores of earlier versions, in the configuration folder, are read while the state folder
// has none, each on its own, and left alone; once written, the state folder's own count.
TEST_F(RecentLibrariesTest, TheListsOfTheConfigurationFolderAreReadUntilTheStateFolderHasTheirs) {
  const std::string a = Library('a');
  const std::string b = Library('b');
  const std::string old =
      user.dir.Write("config/PelorinWebBuilder/recent_libraries", b + "\n" + a + "\n");
  user.dir.Write("config/PelorinWebBuilder/recent_libraries_locations",
                 a + "\nNorth\n" + b + "\nSouth\n");
  EXPECT_EQ(recent.Existing(), Libraries("ba"));
  EXPECT_EQ(recent.LocationOf(a), "North");

  Open("c");
  EXPECT_EQ(recent.Existing(), Libraries("cba"));
  // The locations' store is not written yet: the earlier one still counts.
  EXPECT_EQ(recent.LocationOf(b), "South");
  recent.KeepLocation(b, "East");
  EXPECT_EQ(recent.LocationOf(b), "East");
  EXPECT_EQ(recent.LocationOf(a), "North");

  std::filesystem::remove(a);
  EXPECT_EQ(recent.Existing(), Libraries("cb"));
  EXPECT_EQ(ReadBytes(old), b + "\n" + a + "\n");
  EXPECT_EQ(user.dir.Read("state/PelorinWebBuilder/recent_libraries"),
            Libraries("c")[0] + "\n" + b + "\n");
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

// The lists are read only as far as they hold entries, and no further than the room of their
// entries; a line too long for a path or a name leaves out what it would be. Stores of hostile
// shapes, also larger than any file that is read whole, give the entries they hold. Each row
// writes both stores.
TEST_F(RecentLibrariesTest, ReadsOfAHostileStoreOnlyTheEntriesItHolds) {
  const std::string a = Library('a');
  const std::string b = Library('b');
  const std::string lineBreaks(256 * 1024, '\n');
  const std::string longLine(100 * 1024, 'x');
  const std::string tenMegabytes(10 << 20, '\n');
  struct Case {
    const char* name;
    std::string libraries;
    std::string locations;
    // Grows the files to this size with nothing after their text: a sparse file of zero bytes.
    std::uintmax_t size;
    Paths existing;
    std::string locationOfA;
    std::string locationOfB;
  } cases[] = {
      {"line breaks before the entries",
       lineBreaks + a + "\n" + b + "\n",
       a + "\nNorth\n" + lineBreaks,
       0,
       {a, b},
       "North",
       ""},
      {"a long line first",
       longLine + "\n" + a + "\n",
       longLine + "\nSouth\n" + b + "\nEast\n",
       0,
       {a},
       "",
       "East"},
      {"a long name", a + "\n", a + "\n" + longLine + "\n" + b + "\nWest", 0, {a}, "", "West"},
      {"larger than any whole read",
       a + "\n" + b + "\n",
       b + "\nEast\n" + a + "\nNorth\n",
       std::uintmax_t{3} << 30,
       {a, b},
       "North",
       "East"},
      {"line breaks past eight entries",
       [&] {
         std::string store;
         for (int i = 0; i < 8; ++i) store += (i % 2 == 0 ? a : b) + "\n";
         return store + lineBreaks + libraries.Path() + "c.plb\n";
       }(),
       [&] {
         std::string store;
         for (int i = 0; i < 8; ++i) store += "/other/" + std::to_string(i) + "\nx\n";
         return store + a + "\nNorth\n";
       }(),
       0,
       {a, b, a, b, a, b, a, b},
       "",
       ""},
      {"entries beyond what the lists can hold",
       tenMegabytes + a + "\n",
       tenMegabytes + a + "\nNorth\n",
       0,
       {},
       "",
       ""},
  };
  Library('c');
  const std::string folder = "state/PelorinWebBuilder/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [file, text] : {std::pair{"recent_libraries", &c.libraries},
                                     {"recent_libraries_locations", &c.locations}}) {
      const std::string path = user.dir.Write(folder + file, *text);
      if (c.size > 0) std::filesystem::resize_file(path, c.size);
    }
    EXPECT_EQ(recent.Existing(), c.existing);
    EXPECT_EQ(recent.LocationOf(a), c.locationOfA);
    EXPECT_EQ(recent.LocationOf(b), c.locationOfB);
  }
}

TEST_F(RecentLibrariesTest, AStoreThatCannotBeWrittenRaisesWithItsName) {
  // A file where the program's folder should be.
  user.dir.Write("state/PelorinWebBuilder", "");
  try {
    Open("a");
    FAIL() << "no error";
  } catch (const platform::EError& error) {
    EXPECT_NE(std::string(error.what()).find("PelorinWebBuilder"), std::string::npos)
        << error.what();
  }
}

}  // namespace
