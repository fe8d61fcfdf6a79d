#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "TempUserFolders.h"
#include "platform/UserFolders.h"

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The base folders, and what the program makes in them, are the user's alone; a folder elsewhere,
// such as a library's, takes what the umask leaves, and one that is there keeps its mode.
TEST(ForceDirectories, FoldersMadeInTheUsersBaseFoldersAreTheirsAlone) {
  TempUserFolders user;
  const mode_t mask = ::umask(022);
  const struct {
    std::string made;  // below the temporary folder, every folder of it new
    mode_t mode;
  } cases[] = {
      {"config/PelorinWebBuilder/", 0700},
      {"data/mime/packages/", 0700},
      {"state/PelorinWebBuilder/locks", 0700},
      {"libraries/spring/public/", 0755},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.made);
    platform::ForceDirectories(user.dir.Path() + c.made);
    for (size_t end = c.made.find('/'); end != std::string::npos; end = c.made.find('/', end + 1))
      EXPECT_EQ(ModeOf(user.dir.Path() + c.made.substr(0, end)), c.mode) << c.made.substr(0, end);
    EXPECT_EQ(ModeOf(user.dir.Path() + c.made), c.mode);
  }
  ::chmod((user.Config() + "PelorinWebBuilder").c_str(), 0750);
  platform::WriteWithFolders(user.Config() + "PelorinWebBuilder/more/file", "x");
  EXPECT_EQ(ModeOf(user.Config() + "PelorinWebBuilder"), 0750u);
  EXPECT_EQ(ModeOf(user.Config() + "PelorinWebBuilder/more"), 0700u);
  ::umask(mask);
}

}  // namespace
