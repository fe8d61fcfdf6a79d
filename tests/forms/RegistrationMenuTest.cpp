/*
 * Drives the main window's commands for registering and removing the file types with mouse clicks,
 * against temporary user folders, and checks the messages, registry keys and desktop files that
 * result. The fixture writes settings, language and version files before it starts the program,
 * since the expected messages come from that language file. The stop cases reuse the fixture but
 * act from a timer, because the menu click returns after the run has ended.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "FileSizeLimit.h"
#include "ProgramStart.h"
#include "TempUserFolders.h"
#include "forms/main/UFrmMain.h"
#include "platform/Registry.h"

namespace {

using Texts = std::vector<std::string>;

class RegistrationMenu : public testing::Test {
 protected:
  void SetUp() override {
    // Replaces the settings file that the ProgramStart constructor wrote: the language stays
    // test.lng, and an editor path is added.
    program.dir.Write("PelorinWebBuilder.ini",
                      "[PelorinWebBuilder]\r\nLang=test.lng\r\nEditorPath=/usr/bin/mousepad\r\n");
    // WriteLanguage puts the [Caption] heading in front, so x=y fills that section and the
    // messages follow under a heading of their own.
    program.WriteLanguage(
        "x=y\r\n[Message]\r\nmain_reg_register=registered\r\nmain_reg_delete=removed\r\n"
        "reg_error_register=not registered: %s\r\nreg_error_unregister=stayed: %s\r\n"
        "reg_stopped_register=register stopped\r\nreg_stopped_unregister=removal stopped\r\n"
        "main_quit_running_title=running\r\nmain_quit_running=stop and quit?\r\n");
    program.WriteVersion("appliname=A\r\n");
    program.Start();
    ASSERT_TRUE(program.Show());
    FrmMain->move(0, 0);
  }

  // Opens the menu (the builder menu unless told) from the menu bar and clicks the item.
  static void Click(QAction* item, QMenu* menu = FrmMain->main_menu_builder) {
    QMenuBar* bar = FrmMain->MainMenu1;
    // Both clicks use coordinates of the widget that gets them. The menu has to be open for the
    // second one, and the failed assertion leaves this helper, not the calling test.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  }

  static bool Registered() { return platform::TRegistry().KeyExists("PelorinLibrary"); }

  // Declared before `user`, so the folders of `user` are set up after those that ProgramStart
  // brings along, and go away first.
  ProgramStart program;
  // The program is started from SetUp, with these folders.
  TempUserFolders user;
};

TEST_F(RegistrationMenu, RegisteringWritesTheTypesAndSaysSo) {
  Click(FrmMain->main_menu_registry);
  EXPECT_EQ(program.ui.Messages(), Texts{"registered"});
  EXPECT_TRUE(Registered());
  platform::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("PelorinLibrary\\shell\\open\\command", false));
  EXPECT_EQ(registry.ReadString(""), "\"" + program.dir.Path() + "PelorinWebBuilder\" \"%1\"");
  EXPECT_TRUE(std::filesystem::exists(user.Data() +
                                      "applications/pelorinwebbuilder-pelorinlibrary.desktop"));
}

TEST_F(RegistrationMenu, AStoreThatCannotBeWrittenIsReportedWithoutTheCompletionMessage) {
  // A plain file at this path makes creating anything below it fail with "Not a directory", which
  // the message has to quote.
  user.dir.Write("config", "a file where the configuration folder belongs");
  Click(FrmMain->main_menu_registry);
  const Texts messages = program.ui.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("not registered: ")) << messages[0];
  EXPECT_NE(messages[0].find("Not a directory"), std::string::npos) << messages[0];
  EXPECT_FALSE(std::filesystem::exists(user.Data()));
  // The window takes commands again.
  Click(FrmMain->main_menu_del_registry);
  EXPECT_EQ(program.ui.Messages().back(), "removed");
}

TEST_F(RegistrationMenu, RemovalWithNothingRegisteredStillSaysItIsDone) {
  Click(FrmMain->main_menu_del_registry);
  EXPECT_EQ(program.ui.Messages(), Texts{"removed"});
  EXPECT_FALSE(std::filesystem::exists(user.Config()));
  EXPECT_FALSE(std::filesystem::exists(user.Data()));
}

TEST_F(RegistrationMenu, RemovalTakesTheTypesAwayAndSaysWhatStayedBeforeItIsDone) {
  Click(FrmMain->main_menu_registry);
  {
    // The limit ends with this block, so the second removal further down can write again and
    // finish what stayed.
    FileSizeLimit limit;
    Click(FrmMain->main_menu_del_registry);
  }
  Texts messages = program.ui.Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_TRUE(messages[1].starts_with("stayed: ")) << messages[1];
  EXPECT_EQ(messages[2], "removed");
  EXPECT_TRUE(Registered());

  Click(FrmMain->main_menu_del_registry);
  EXPECT_EQ(program.ui.Messages().size(), 4u);
  EXPECT_EQ(program.ui.Messages().back(), "removed");
  EXPECT_FALSE(Registered());
  EXPECT_FALSE(std::filesystem::exists(user.Data() +
                                       "applications/pelorinwebbuilder-pelorinlibrary.desktop"));
}

// The first desktop tool hangs until it is stopped; a stop ends the whole registration or
// removal: the second tool never starts, the completion message is not shown, and quitting with
// Yes closes the window, also when the run failed besides.
struct StopCase {
  const char* name;
  bool removal;
  bool quit;        // File > Quit and Yes, else Esc in the window
  bool failureToo;  // mimeapps.list cannot be written
  std::string message;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class RegistrationStop : public RegistrationMenu, public testing::WithParamInterface<StopCase> {};

// The script notes its name and arguments in runs.txt before it sleeps, so a filled ToolRuns means
// that the tool is running. With exec the sleep takes over the shell's process, and a stop reaches
// the sleeper itself.
TEST_P(RegistrationStop, EndsTheWholeRunAndQuitsWhenAsked) {
  const StopCase& c = GetParam();
  // Ends by itself after 20 s, so that a stop that fails cannot hang the test.
  std::filesystem::permissions(
      user.dir.Write("bin/update-mime-database",
                     "#!/bin/sh\nprintf '%s %s\\n' \"$(basename \"$0\")\" \"$*\" >> "
                     "\"$(dirname \"$0\")/runs.txt\"\nexec sleep 20\n"),
      std::filesystem::perms::owner_all);
  for (const char* folder : {"data/mime/", "data/applications/"})
    user.dir.Write(folder + std::string("keep"), "");
  // Writing a file below it turns mimeapps.list into a folder, so no file of that name can be
  // written.
  if (c.failureToo) user.dir.Write("config/mimeapps.list/keep", "");
  program.ui.answers = {true};

  QTimer poll;
  bool acted = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (acted || user.ToolRuns().empty()) return;
    // Set before the click, because the click can run the event loop and let this timer fire
    // again.
    acted = true;
    if (c.quit)
      Click(FrmMain->main_menu_quit, FrmMain->main_menu_file);
    else
      QTest::keyClick(FrmMain, Qt::Key_Escape);
  });
  poll.start(20);
  Click(c.removal ? FrmMain->main_menu_del_registry : FrmMain->main_menu_registry);

  EXPECT_TRUE(acted);
  EXPECT_EQ(user.ToolRuns(), Texts{"update-mime-database " + user.Data() + "mime"});
  const Texts messages = program.ui.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with(c.message)) << messages[0];
  // Quitting uses up the scripted Yes and closes the window; Esc asks nothing, so the answer is
  // left over and the window stays.
  EXPECT_EQ(program.ui.answers.empty(), c.quit);
  EXPECT_EQ(FrmMain->isVisible(), !c.quit);
  EXPECT_FALSE(FrmMain->Running());
}

// When the run failed besides being stopped, the failure text is expected in place of "register
// stopped", and still as the one message.
INSTANTIATE_TEST_SUITE_P(
    , RegistrationStop,
    testing::Values(StopCase{"EscDuringRegistration", false, false, false, "register stopped"},
                    StopCase{"QuitDuringRegistration", false, true, false, "register stopped"},
                    StopCase{"QuitDuringRemoval", true, true, false, "removal stopped"},
                    StopCase{"QuitDuringAFailedRegistration", false, true, true,
                             "not registered: "}),
    [](const testing::TestParamInfo<StopCase>& param) { return std::string(param.param.name); });

}  // namespace
