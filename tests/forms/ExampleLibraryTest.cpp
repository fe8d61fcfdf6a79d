#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ScriptedUi.h"
#include "TempDir.h"
#include "WhileModal.h"
#include "documents/ULibraryReader.h"
#include "documents/UMagazineReader.h"
#include "external/RunLog.h"
#include "forms/Startup.h"
#include "forms/controls/ListBox.h"
#include "forms/layout/UFrmEditLayout.h"
#include "forms/main/UFrmMain.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "settings/UIniFileReader.h"

namespace {

// The installed program, its settings and its sample engine, on a copy of the example library.
class ExampleLibrary : public testing::Test {
 protected:
  void SetUp() override {
    // Builds write their pages into the library's own folders, so working on a copy leaves the
    // examples in the source tree as they are.
    std::filesystem::copy(PWB_SOURCE_DIR "/examples", copy.Path() + "examples",
                          std::filesystem::copy_options::recursive);
  }
  // Starts the program on the copy, or without a library.
  void Start(bool withLibrary = true) {
    std::vector<std::string> arguments;
    if (withLibrary) arguments.push_back(copy.Path() + "examples/sample.plb");
    startup.emplace(CommandLine{PWB_APPDIR "/PelorinWebBuilder", arguments});
    // A failed ASSERT leaves only this function, not the test. That is why callers wrap Start in
    // ASSERT_NO_FATAL_FAILURE: without it they would go on to use a window that never appeared.
    ASSERT_TRUE(startup->ShowMainWindow());
  }

  // Members are destroyed in reverse order, so the program ends first, while the message recorder
  // and the library's folder still exist. Keep startup last.
  TempDir copy;
  ScriptedUi ui;
  std::optional<Startup> startup;
};

}  // namespace

TEST_F(ExampleLibrary, TheRunButtonsBuildEveryPageWithTheSampleEngine) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(FrmMain->LsMagazine->count(), 3);

  FrmMain->main_bt_execute_magazine->click();
  ASSERT_EQ(ui.Messages().size(), 1u) << ui.Messages().front();
  EXPECT_EQ(ui.Messages()[0],
            IniReader->ReadMessage("main_mag_done", {FrmMain->CurrentMagazine->GetDisplayName()}));

  // Earlier messages stay in the list, so the library's message is entry 1, after the magazine's
  // at 0.
  FrmMain->main_bt_execute_library->click();
  ASSERT_EQ(ui.Messages().size(), 2u) << ui.Messages().back();
  EXPECT_EQ(ui.Messages()[1], IniReader->ReadMessage("main_lib_done"));
  // The closing message alone does not prove that pages were written, so each magazine's
  // destination is looked up on disk, relative to the library's folder.
  for (int i = 0; i < FrmMain->LsMagazine->count(); ++i) {
    std::string page = FrmMain->Library->Dir + FrmMain->Library->GetMagazine(i)->DestinationPath();
    EXPECT_TRUE(platform::FileExists(page)) << page;
  }
}

// The menu item builds only what changed since the last build, and says when nothing did.
TEST_F(ExampleLibrary, TheChangedItemBuildsOnlyWhatChanged) {
  ASSERT_NO_FATAL_FAILURE(Start());
  FrmMain->move(0, 0);
  auto clickChanged = [] {
    QMenuBar* bar = FrmMain->MainMenu1;
    QMenu* menu = FrmMain->main_menu_library;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(FrmMain->main_menu_l_build_changed).center());
  };
  // One magazine built alone, then the others by what changed: each is built once.
  QTest::mouseClick(FrmMain->main_bt_execute_magazine, Qt::LeftButton);
  ASSERT_EQ(ui.Messages().size(), 1u);
  clickChanged();
  ASSERT_EQ(ui.Messages().size(), 2u);
  EXPECT_EQ(ui.Messages()[1], IniReader->ReadMessage("main_lib_done"));
  ASSERT_EQ(EngineRunLog().Runs().size(), static_cast<size_t>(FrmMain->LsMagazine->count()));
  ui.shown.clear();
  QTest::mouseClick(FrmMain->main_bt_execute_library, Qt::LeftButton);
  ASSERT_EQ(ui.Messages(), std::vector<std::string>{IniReader->ReadMessage("main_lib_done")});
  const size_t runs = EngineRunLog().Runs().size();

  clickChanged();
  ASSERT_EQ(ui.Messages().size(), 2u);
  EXPECT_EQ(ui.Messages()[1], IniReader->ReadMessage("lib_nothing_changed"));
  EXPECT_EQ(EngineRunLog().Runs().size(), runs);

  const std::shared_ptr<TMagazineReader> second = FrmMain->Library->GetMagazine(1);
  const std::string article = platform::NativePath(FrmMain->Library->Dir + second->ArticlePath());
  std::filesystem::resize_file(article, std::filesystem::file_size(article) + 1);
  clickChanged();
  ASSERT_EQ(ui.Messages().size(), 3u);
  EXPECT_EQ(ui.Messages()[2], IniReader->ReadMessage("main_lib_done"));
  ASSERT_EQ(EngineRunLog().Runs().size(), runs + 1);
  EXPECT_EQ(EngineRunLog().Runs().front().magazine, second->GetDisplayName());
}

// Each entry of the magazine list tells its last build's result in its tip and its mark.
TEST_F(ExampleLibrary, TheListTellsEachMagazinesLastBuild) {
  std::filesystem::remove(copy.Path() + "examples/article/summer.txt");
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(FrmMain->LsMagazine->count(), 3);
  // The tip as far as its argument, the time of the build.
  auto tipStart = [](const char* key) {
    const QString tip = platform::ToUnicode(IniReader->ReadMessage(key, {std::string("\x01")}));
    return tip.left(tip.indexOf(QChar(1)));
  };
  auto mark = [](int row) {
    return FrmMain->LsMagazine->item(row)->icon().pixmap(8, 8).toImage().pixelColor(4, 4);
  };
  const QString notBuilt = platform::ToUnicode(IniReader->ReadMessage("main_tip_notbuilt"));
  for (int row = 0; row < 3; ++row) EXPECT_EQ(FrmMain->LsMagazine->item(row)->toolTip(), notBuilt);

  // A run of the current magazine alone is recorded too.
  ASSERT_EQ(FrmMain->LsMagazine->currentRow(), 0);
  QTest::mouseClick(FrmMain->main_bt_execute_magazine, Qt::LeftButton);
  EXPECT_TRUE(FrmMain->LsMagazine->item(0)->toolTip().startsWith(tipStart("main_tip_built")))
      << FrmMain->LsMagazine->item(0)->toolTip().toStdString();
  EXPECT_EQ(FrmMain->LsMagazine->item(1)->toolTip(), notBuilt);

  QTest::mouseClick(FrmMain->main_bt_execute_library, Qt::LeftButton);
  const char* const tips[] = {"main_tip_built", "main_tip_failed", "main_tip_built"};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const QString tip = FrmMain->LsMagazine->item(row)->toolTip();
    EXPECT_TRUE(tip.startsWith(tipStart(tips[row]))) << tip.toStdString();
    EXPECT_GT(tip.size(), tipStart(tips[row]).size());
  }
  EXPECT_NE(mark(0), mark(1));
  EXPECT_EQ(mark(0), mark(2));
}

// The command line builds the same pages, byte for byte, as the window's run button does.
TEST_F(ExampleLibrary, TheCommandLineBuildsThePagesOfTheRunButton) {
  const TempDir& window = copy;
  TempDir command;
  std::filesystem::copy(PWB_SOURCE_DIR "/examples", command.Path() + "examples",
                        std::filesystem::copy_options::recursive);
  ASSERT_NO_FATAL_FAILURE(Start());
  FrmMain->main_bt_execute_library->click();
  ASSERT_EQ(ui.Messages(), std::vector<std::string>{IniReader->ReadMessage("main_lib_done")});
  // Ends the windowed program before the command line starts a second one.
  startup.reset();
  const platform::ProcessRun run = platform::RunProcess(
      {PWB_APPDIR "/PelorinWebBuilder", "--build", command.Path() + "examples/sample.plb"}, "");
  ASSERT_EQ(run.exitCode, 0) << run.output;

  int pages = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(window.Path() + "examples")) {
    if (!entry.is_regular_file()) continue;
    // A path relative to the copy's root fits both copies: examples/public/spring.html names the
    // same page in each.
    const std::string relative = std::filesystem::relative(entry.path(), window.Path()).string();
    if (entry.path().extension() == ".html" && relative.find("template") == std::string::npos)
      ++pages;
    // Compares every regular file, not just the pages, so a difference in anything else the
    // window's build left behind also fails.
    EXPECT_EQ(ReadBytes(command.Path() + relative), ReadBytes(entry.path().string())) << relative;
  }
  // Keeps the test from passing when no pages were built and only the copied sources were equal.
  EXPECT_GE(pages, 3);
}

// A user widens the left column of the first magazine's inherited style sheet and builds the
// magazine: the page links the style sheet that now holds the new width.
TEST_F(ExampleLibrary, ALayoutSavedInTheEditorIsWhatTheBuiltPageUses) {
  ASSERT_NO_FATAL_FAILURE(Start());

  // The first lambda opens the editor and the second works in it, ending with the save button.
  EXPECT_TRUE(WhileModal(
      FrmEditLayout, [] { QTest::mouseClick(FrmMain->main_bt_edit_layoutcss, Qt::LeftButton); },
      [] {
        QLineEdit* width = FrmEditLayout->Pairs[4].PictureEdit;
        EXPECT_EQ(width->text(), "180px");
        QTest::mouseClick(width, Qt::LeftButton);
        // Selects the old text so that typing replaces it; otherwise 240px would be inserted into
        // 180px.
        QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(width, "240px");
        QTest::mouseClick(FrmEditLayout->edlayout_bt_save, Qt::LeftButton);
      }));
  EXPECT_TRUE(ui.Messages().empty()) << ui.Messages().front();
  const std::string layout = copy.Read("examples/public/layout.css");
  // The width is stored twice, as a setting and as a CSS variable, and both must change. The line
  // breaks around the setting make sure that the whole line matches.
  EXPECT_NE(layout.find("\r\nWidthLeft=240px\r\n"), std::string::npos);
  EXPECT_NE(layout.find("  --width-left: 240px;\r\n"), std::string::npos);

  FrmMain->main_bt_execute_magazine->click();
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0],
            IniReader->ReadMessage("main_mag_done", {FrmMain->CurrentMagazine->GetDisplayName()}));
  // The link has no folder, so it names the layout.css beside the page in public, the very file
  // saved above.
  EXPECT_NE(copy.Read("examples/public/spring.html")
                .find("<link rel=\"stylesheet\" type=\"text/css\" href=\"layout.css\">"),
            std::string::npos);
}

// Opening and saving each example style sheet with the shipped skeleton gives its own bytes.
TEST_F(ExampleLibrary, EveryLayoutStyleSheetIsWhatTheEditorWritesFromTheShippedSkeleton) {
  TempDir out;
  ASSERT_NO_FATAL_FAILURE(Start(false));
  int checked = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(PWB_SOURCE_DIR "/examples")) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("layout") || entry.path().extension() != ".css") continue;
    SCOPED_TRACE(entry.path().string());
    FrmEditLayout->LoadLayout(platform::FromNativePath(entry.path().string()));
    // Shows that loading filled the fields, so the comparison below is not made on an empty form.
    EXPECT_FALSE(FrmEditLayout->Pairs[0].PictureEdit->text().isEmpty());
    // A file of its own each time: one written since it was loaded would be asked about.
    const std::string written = std::to_string(checked) + ".css";
    FrmEditLayout->SaveLayout(platform::FromNativePath(out.Path() + written));
    EXPECT_EQ(out.Read(written), ReadBytes(entry.path().string()));
    ++checked;
  }
  // Without this count the test would pass if the name filter matched nothing.
  EXPECT_EQ(checked, 5);
  // Any message is unexpected here, and each one is reported with its text.
  for (const std::string& m : ui.Messages()) ADD_FAILURE() << m;
}
