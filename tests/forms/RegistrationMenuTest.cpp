#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <filesystem>

#include "FileSizeLimit.h"
#include "ProgramStart.h"
#include "TempUserFolders.h"
#include "forms/UFrmMain.h"
#include "platform/Registry.h"

namespace {

using Texts = std::vector<std::string>;

class RegistrationMenu : public testing::Test {
 protected:
  void SetUp() override {
    program.dir.Write("PelorinWebBuilder.ini",
                      "[PelorinWebBuilder]\r\nLang=test.lng\r\nEditorPath=/usr/bin/mousepad\r\n");
    program.WriteLanguage(
        "x=y\r\n[Message]\r\nmain_reg_register=registered\r\nmain_reg_delete=removed\r\n"
        "reg_error_register=not registered: %s\r\nreg_error_unregister=stayed: %s\r\n");
    program.WriteVersion("appliname=A\r\n");
    program.Start();
    ASSERT_TRUE(program.Show());
    FrmMain->move(0, 0);
  }

  // Opens the builder menu from the menu bar and clicks the item.
  static void Click(QAction* item) {
    QMenuBar* bar = FrmMain->MainMenu1;
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(FrmMain->main_menu_builder->menuAction()).center());
    QMenu* menu = FrmMain->main_menu_builder;
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  }

  static bool Registered() { return platform::TRegistry().KeyExists("PelorinLibrary"); }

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

}  // namespace
