#include <gtest/gtest.h>

#include "TempDir.h"
#include "documents/EffectivePath.h"

namespace {

// A library folder holding dic\dictionary.txt, public\ and a folder where a page could be.
class EffectivePathTest : public testing::Test {
 protected:
  void SetUp() override {
    dir.Write("dic/dictionary.txt", "x\ty\n");
    dir.Write("public/layout.css", "");
    dir.Write("page.html/inside.txt", "");
  }

  EffectivePath Check(InheritedSetting setting, const std::string& folder,
                      const std::string& file) const {
    return CheckEffectivePath(SettingOf(setting), dir.Path(), folder, file);
  }

  TempDir dir;
};

TEST_F(EffectivePathTest, SaysWhatTheEngineFindsAtEachSettingsPath) {
  struct Case {
    InheritedSetting setting;
    std::string folder;
    std::string file;
    PathState state;
  };
  const Case cases[] = {
      {InheritedSetting::Dictionary, "", "dic\\dictionary.txt", PathState::Present},
      {InheritedSetting::Cover, "", "template\\cover.html", PathState::Missing},
      // A folder where the engine reads a file is no file.
      {InheritedSetting::Page, "", "page.html", PathState::Missing},
      {InheritedSetting::Page, "", "", PathState::Unnamed},
      // An article folder without a file name leaves the engine nothing to read.
      {InheritedSetting::Article, "dic\\", "", PathState::Unnamed},
      {InheritedSetting::Article, "dic\\", "dictionary.txt", PathState::Present},
      // The destination itself may be missing; its folder decides.
      {InheritedSetting::Destination, "public\\", "spring.html", PathState::FolderPresent},
      {InheritedSetting::Destination, "", "spring.html", PathState::FolderPresent},
      {InheritedSetting::Destination, "office\\", "spring.html", PathState::FolderCreated},
      {InheritedSetting::Destination, "public\\", "", PathState::Unnamed},
      {InheritedSetting::LayoutCSS, "public\\", "layout.css", PathState::Present},
      // The engine only links the style sheets: the page builds without them, unstyled.
      {InheritedSetting::DesignCSS, "public\\", "design.css", PathState::MissingOptional},
      {InheritedSetting::LayoutCSS, "office\\", "layout.css", PathState::MissingOptional},
      {InheritedSetting::DesignCSS, "public\\", "", PathState::Omitted},
  };
  for (const Case& c : cases) {
    const EffectivePath effective = Check(c.setting, c.folder, c.file);
    EXPECT_EQ(effective.state, c.state) << SettingOf(c.setting).name << " " << c.folder << c.file;
    // The path as the engine gets it: the library folder, the folder and the file, joined.
    EXPECT_EQ(effective.path, dir.Path() + c.folder + c.file);
  }
}

TEST_F(EffectivePathTest, ReadsWindowsDelimitersAndTheCodePage) {
  // The second byte of 表 is the byte of "\".
  dir.Write("表/春.txt", "");
  EXPECT_EQ(Check(InheritedSetting::Article, "\x95\\\\", "\x8f\x74.txt").state, PathState::Present);
  EXPECT_EQ(Check(InheritedSetting::Destination, "\x95\\\\", "spring.html").state,
            PathState::FolderPresent);
}

}  // namespace
