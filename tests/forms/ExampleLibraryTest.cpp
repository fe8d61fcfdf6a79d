#include <gtest/gtest.h>

#include <QPushButton>
#include <filesystem>
#include <string>

#include "ScriptedUi.h"
#include "TempDir.h"
#include "documents/ULibraryReader.h"
#include "documents/UMagazineReader.h"
#include "forms/Startup.h"
#include "forms/UFrmMain.h"
#include "forms/controls/ListBox.h"
#include "platform/Paths.h"
#include "settings/UIniFileReader.h"

// The installed program, its settings and its sample engine, on a copy of the example library.
TEST(ExampleLibrary, TheRunButtonsBuildEveryPageWithTheSampleEngine) {
  TempDir copy;
  std::filesystem::copy(PWB_SOURCE_DIR "/examples", copy.Path() + "examples",
                        std::filesystem::copy_options::recursive);
  ScriptedUi ui;
  Startup startup(
      CommandLine{PWB_APPDIR "/PelorinWebBuilder", {copy.Path() + "examples/sample.plb"}});
  ASSERT_TRUE(startup.ShowMainWindow());
  ASSERT_EQ(FrmMain->LsMagazine->count(), 3);

  FrmMain->main_bt_execute_magazine->click();
  ASSERT_EQ(ui.Messages().size(), 1u) << ui.Messages().front();
  EXPECT_EQ(ui.Messages()[0],
            IniReader->ReadMessage("main_mag_done", {FrmMain->CurrentMagazine->GetDisplayName()}));

  FrmMain->main_bt_execute_library->click();
  ASSERT_EQ(ui.Messages().size(), 2u) << ui.Messages().back();
  EXPECT_EQ(ui.Messages()[1], IniReader->ReadMessage("main_lib_done"));
  for (int i = 0; i < FrmMain->LsMagazine->count(); ++i) {
    std::string page = FrmMain->Library->Dir + FrmMain->Library->GetMagazine(i)->DestinationPath();
    EXPECT_TRUE(platform::FileExists(page)) << page;
  }
}
