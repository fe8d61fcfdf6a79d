// The build state's records: by magazine and location, under every spelling of the library, kept
// by the run that ended last, and only for the magazines that the library lists.
#include "external/BuildState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TempUserFolders.h"
#include "platform/TextFile.h"

namespace {

class BuildStateTest : public testing::Test {
 protected:
  void SetUp() override {
    library = files.Write("lib/library.plb", "");
    page = files.Write("lib/out/a.html", "page");
  }
  std::string Magazine(const std::string& name) const { return files.Path() + "lib/mag/" + name; }
  // The one state file of the user's state folder.
  std::string StateFile() const {
    for (const auto& file :
         std::filesystem::directory_iterator(user.State() + "PelorinWebBuilder/builds"))
      if (file.path().extension() == ".state") return file.path().string();
    return std::string();
  }

  TempUserFolders user;
  TempDir files;
  std::string library;
  std::string page;
};

// A build under one location tells nothing of another, in this process and in the next.
TEST_F(BuildStateTest, ARecordIsPerLocation) {
  BuildState state(library);
  state.Record(Magazine("a.pmg"), "Office", "inputs", EngineResult::Built, page);
  state.Save();
  BuildState read(library);
  for (BuildState* seen : {&state, &read}) {
    ASSERT_TRUE(seen->LastOf(Magazine("a.pmg"), "Office"));
    EXPECT_EQ(seen->LastOf(Magazine("a.pmg"), "Office")->result, BuildState::Result::Built);
    EXPECT_FALSE(seen->LastOf(Magazine("a.pmg"), "Default"));
    EXPECT_TRUE(seen->UpToDate(Magazine("a.pmg"), "Office", "inputs", page));
    EXPECT_FALSE(seen->UpToDate(Magazine("a.pmg"), "Default", "inputs", page));
  }
}

// The library through a link, a "." or a ".." is the library: its records are found under each
// spelling, its magazines' too.
TEST_F(BuildStateTest, EverySpellingOfTheLibraryFindsItsRecords) {
  std::filesystem::create_directory_symlink(files.Path() + "lib", files.Path() + "link");
  BuildState first(library);
  first.Record(Magazine("a.pmg"), "Default", "inputs", EngineResult::Built, page);
  first.Save();
  for (const std::string folder : {"lib/./", "lib/mag/../", "link/"}) {
    SCOPED_TRACE(folder);
    const BuildState state(files.Path() + folder + "library.plb");
    const std::optional<BuildState::Last> last =
        state.LastOf(files.Path() + folder + "mag/a.pmg", "Default");
    EXPECT_TRUE(last);
  }
}

// Two processes that built one magazine each keep the record of the run that ended last,
// whichever saves last, and lose none of the other's records.
TEST_F(BuildStateTest, TheRunThatEndedLastIsKept) {
  BuildState earlier(library);
  BuildState later(library);
  earlier.Record(Magazine("a.pmg"), "Default", "earlier", EngineResult::Built, page);
  earlier.Record(Magazine("b.pmg"), "Default", "earlier", EngineResult::Built, page);
  later.Record(Magazine("a.pmg"), "Default", "later", EngineResult::Built, page);
  later.Save();
  earlier.Save();
  BuildState read(library);
  EXPECT_TRUE(read.UpToDate(Magazine("a.pmg"), "Default", "later", page));
  EXPECT_TRUE(read.UpToDate(Magazine("b.pmg"), "Default", "earlier", page));
}

// A state keeps the records of the magazines that its library lists and no other; each library
// has its own, which another library's save leaves alone.
TEST_F(BuildStateTest, MagazinesNoLongerListedAreForgotten) {
  const std::string other = files.Write("other/other.plb", "");
  BuildState otherState(other);
  otherState.Record(files.Path() + "other/mag/x.pmg", "Default", "inputs", EngineResult::Built,
                    page);
  otherState.Save();
  BuildState state(library);
  for (const char* name : {"a.pmg", "b.pmg", "c.pmg"})
    state.Record(Magazine(name), "Default", "inputs", EngineResult::Built, page);
  state.Save();
  BuildState next(library);
  next.Listed({Magazine("a.pmg"), Magazine("c.pmg")});
  next.Record(Magazine("c.pmg"), "Default", "inputs", EngineResult::Failed, page);
  next.Save();
  BuildState read(library);
  EXPECT_TRUE(read.LastOf(Magazine("a.pmg"), "Default"));
  EXPECT_FALSE(read.LastOf(Magazine("b.pmg"), "Default"));
  EXPECT_TRUE(read.LastOf(Magazine("c.pmg"), "Default"));
  EXPECT_TRUE(BuildState(other).LastOf(files.Path() + "other/mag/x.pmg", "Default"));
}

// A state file of an earlier version digested its inputs otherwise: it is no state, so that
// everything builds once, whichever kind of record it holds; the next save leaves a state of
// this version.
TEST_F(BuildStateTest, AnEarlierStateFileIsNoState) {
  const struct {
    const char* what;
    const char* location;  // before the magazine in the key; none in the earliest records
  } cases[] = {{"records by magazine and location", "Default\t"},
               {"records by magazine alone", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      BuildState state(library);
      state.Record(Magazine("b.pmg"), "Default", "inputs", EngineResult::Built, page);
      state.Save();  // makes the state file, whose name the earlier version gave it too
    }
    const std::string text = ReadBytes(StateFile());
    // The header's tab and the library it names.
    const std::string named = text.substr(text.find('\t'), text.find('\n') - text.find('\t'));
    std::ofstream(StateFile(), std::ios::binary | std::ios::trunc)
        << "PelorinWebBuilder build state 1" << named << "\nB\t1700000000\tinputs\t"
        << platform::FileIdentity(page) << '\t' << c.location << Magazine("a.pmg") << '\n';
    BuildState state(library);
    EXPECT_FALSE(state.LastOf(Magazine("a.pmg"), "Default"));
    EXPECT_FALSE(state.UpToDate(Magazine("a.pmg"), "Default", "inputs", page));
    state.Record(Magazine("c.pmg"), "Default", "inputs", EngineResult::Built, page);
    state.Save();
    BuildState read(library);
    EXPECT_FALSE(read.LastOf(Magazine("a.pmg"), "Default"));
    EXPECT_TRUE(read.UpToDate(Magazine("c.pmg"), "Default", "inputs", page));
  }
}

}  // namespace
