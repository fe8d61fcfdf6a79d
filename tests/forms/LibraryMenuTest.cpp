#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramStart.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "WhileModal.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "documents/UMagazineReader.h"
#include "forms/QtUiService.h"
#include "forms/Startup.h"
#include "forms/controls/ComboBox.h"
#include "forms/controls/ListBox.h"
#include "forms/main/UFrmMain.h"
#include "forms/settings/UFrmUpdateLibrary.h"
#include "platform/Paths.h"
#include "settings/UIniFileReader.h"

namespace {

using Texts = std::vector<std::string>;

// Opens the menu from the menu bar and clicks the item, as the user does.
void ClickMenu(QMenu* menu, QAction* item) {
  QMenuBar* bar = FrmMain->MainMenu1;
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
  ASSERT_TRUE(menu->isVisible());
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// Opens the Library menu and reads whether each item could be clicked; the menu is closed again.
std::vector<bool> LibraryItemsEnabled() {
  QMenu* menu = FrmMain->main_menu_library;
  QMenuBar* bar = FrmMain->MainMenu1;
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
  EXPECT_TRUE(menu->isVisible());
  std::vector<bool> enabled;
  for (QAction* item : menu->actions())
    if (!item->isSeparator()) enabled.push_back(item->isEnabled());
  QTest::keyClick(menu, Qt::Key_Escape);
  return enabled;
}

// The installed program, which holds the starter set, with no library open.
class NewLibrary : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(startup.ShowMainWindow()); }

  void ChooseNew(const std::string& path) {
    ui.files.push_back(path);
    ClickMenu(FrmMain->main_menu_file, FrmMain->main_menu_new_library);
  }

  TempDir dir;
  ScriptedUi ui;
  Startup startup{CommandLine{PWB_APPDIR "/PelorinWebBuilder", {}}};
};

TEST_F(NewLibrary, AnEmptyFolderGetsALibraryThatBuildsItsPageAtOnce) {
  ChooseNew(dir.Path() + "club/news");
  ASSERT_TRUE(ui.Messages().empty()) << ui.Messages().front();
  const std::string library = dir.Path() + "club/news.plb";
  ASSERT_TRUE(std::filesystem::exists(library));
  // Shown as if opened, named after its file, with its one magazine current.
  EXPECT_EQ(FrmMain->EdLibraryName->text(), "news");
  EXPECT_EQ(FrmMain->Library->Dir + FrmMain->Library->FileName, library);
  ASSERT_EQ(FrmMain->LsMagazine->count(), 1);
  ASSERT_TRUE(FrmMain->CurrentMagazine);
  EXPECT_EQ(FrmMain->CurrentMagazine->GetDisplayName(),
            IniReader->ReadMessage("newlib_magazine_name", {std::string("news")}));
  // The paths are stored as the documents store them.
  EXPECT_EQ(FrmMain->Library->GetDirMagazine(), "magazine\\");
  EXPECT_EQ(FrmMain->Library->GetDefaultDictionary(), "dic\\dictionary.txt");
  EXPECT_EQ(FrmMain->Library->GetDefaultDestinationDir(), "public\\");
  // Every file that the settings name is there, the grid marking none as missing.
  for (const char* file : {"dic/dictionary.txt", "template/cover.html", "template/page.html",
                           "article/first.txt", "public/design.css", "public/layout.css"})
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "club/" + file)) << file;
  EXPECT_NE(dir.Read("club/public/layout.css").find("\r\nWidthLeft=180px\r\n"), std::string::npos);

  ClickMenu(FrmMain->main_menu_library, FrmMain->main_menu_l_build_all);
  EXPECT_EQ(ui.Messages(), Texts{IniReader->ReadMessage("main_lib_done")});
  const std::string page = dir.Read("club/public/first.html");
  EXPECT_NE(page.find("Welcome"), std::string::npos) << page;
  EXPECT_NE(page.find("&copy;"), std::string::npos) << page;
  EXPECT_NE(page.find("href=\"layout.css\""), std::string::npos) << page;
}

TEST_F(NewLibrary, AFileThatIsThereIsNeverWrittenOver) {
  const std::string there = dir.Write("news.plb", "Name=Kept\r\n");
  ChooseNew(there);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0],
            IniReader->ReadMessage("newlib_error_exists", {platform::ShownPath(there)}));
  EXPECT_EQ(dir.Read("news.plb"), "Name=Kept\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "magazine"));
  EXPECT_FALSE(FrmMain->main_bt_edit_library->isEnabled());
}

TEST_F(NewLibrary, AStarterFileThatIsThereIsKeptAsItIs) {
  dir.Write("dic/dictionary.txt", "mine\tours\r\n");
  ChooseNew(dir.Path() + "news.plb");
  EXPECT_TRUE(ui.Messages().empty()) << ui.Messages().front();
  EXPECT_EQ(dir.Read("dic/dictionary.txt"), "mine\tours\r\n");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "template/page.html"));
}

TEST_F(NewLibrary, CancellingTheDialogMakesNothing) {
  ui.files.push_back(std::nullopt);
  ClickMenu(FrmMain->main_menu_file, FrmMain->main_menu_new_library);
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_TRUE(FrmMain->Library->FileName.empty());
  EXPECT_FALSE(FrmMain->main_bt_edit_library->isEnabled());
}

// A library with two locations of their own, the first with settings.
const char* const kLibrary =
    "Name=L\r\nDir.Magazine=magazine\\\r\nDefault.Dir.Destination=public\\\r\n"
    "File.Magazine=one.pmg\r\nLocation=Office\r\nLocation.Office.File.DesignCSS=office.css\r\n"
    "Location.Office.Dir.Destination=office\\\r\nLocation=Hall\r\n";

class LibraryMenu : public testing::Test {
 protected:
  void SetUp() override {
    folder.WriteVersion("appliname=A\r\n");
    folder.dir.Write("test.lng", ReadBytes(PWB_APPDIR "/English.lng"));
    library = folder.dir.Write("lib/library.plb", kLibrary);
    folder.dir.Write("lib/magazine/one.pmg", "Name=One\r\nFile.Article=a.txt\r\n");
  }
  void Start(const std::vector<std::string>& arguments) {
    folder.Start(arguments);
    ASSERT_TRUE(folder.Show());
  }

  ProgramStart folder;
  std::string library;
};

TEST_F(LibraryMenu, EveryItemIsEnabledExactlyWhenItsButtonIs) {
  const auto buttons = [] {
    std::vector<bool> enabled;
    for (QPushButton* button :
         {FrmMain->main_bt_edit_library, FrmMain->main_bt_new_location,
          FrmMain->main_bt_edit_location, FrmMain->main_bt_edit_location,
          FrmMain->main_bt_edit_magazine, FrmMain->main_bt_edit_layoutcss,
          FrmMain->main_bt_execute_magazine, FrmMain->main_bt_execute_library,
          FrmMain->main_bt_execute_library, FrmMain->main_bt_display_destination})
      enabled.push_back(button->isEnabled());
    return enabled;
  };
  Start({});
  // Nothing open: every item off, as every button is.
  EXPECT_EQ(LibraryItemsEnabled(), std::vector<bool>(10, false));
  FrmMain->OpenNativeLibrary(library);
  EXPECT_EQ(LibraryItemsEnabled(), buttons());
  EXPECT_EQ(LibraryItemsEnabled(),
            (std::vector<bool>{true, true, false, false, true, true, true, true, true, true}));
  PickLocation(1);
  EXPECT_EQ(LibraryItemsEnabled(), buttons());
  EXPECT_TRUE(LibraryItemsEnabled()[3]);
}

TEST_F(LibraryMenu, AnItemDoesWhatItsButtonDoes) {
  Start({library});
  EXPECT_TRUE(WhileModal(
      FrmUpdateLibrary, [] { ClickMenu(FrmMain->main_menu_library, FrmMain->main_menu_l_library); },
      [] { QTest::keyClick(FrmUpdateLibrary, Qt::Key_Escape); }));
}

// Deleting asks first; Yes removes the location with its settings and saves, No changes nothing.
struct DeleteCase {
  bool answer;
  bool deleted;
};
class DeleteLocation : public LibraryMenu, public testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteLocation, AsksThenRemovesTheLocationAndItsSettings) {
  Start({library});
  PickLocation(1);
  ASSERT_EQ(FrmMain->CurrentLocation->Name, "Office");
  folder.ui.answers.push_back(GetParam().answer);
  ClickMenu(FrmMain->main_menu_library, FrmMain->main_menu_l_delete_location);
  ASSERT_EQ(folder.ui.shown.size(), 1u);
  EXPECT_EQ(folder.ui.shown[0].kind, "yesno-default-no");
  EXPECT_EQ(folder.ui.shown[0].text,
            IniReader->ReadMessage("main_loc_delete", {std::string("Office")}));
  const std::string saved = folder.dir.Read("lib/library.plb");
  if (!GetParam().deleted) {
    EXPECT_EQ(saved, kLibrary);
    EXPECT_EQ(FrmMain->CurrentLocation->Name, "Office");
    EXPECT_EQ(FrmMain->CbLocation->count(), 3);
    return;
  }
  EXPECT_EQ(saved.find("Office"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Location=Hall\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("File.Magazine=one.pmg\r\n"), std::string::npos) << saved;
  EXPECT_EQ(FrmMain->CbLocation->count(), 2);
  EXPECT_EQ(FrmMain->CbLocation->currentText(), "Default");
  EXPECT_EQ(FrmMain->CurrentLocation->Name, "Default");
  // The built-in location is selected now, and it cannot be deleted.
  EXPECT_FALSE(LibraryItemsEnabled()[3]);
}

INSTANTIATE_TEST_SUITE_P(Answers, DeleteLocation,
                         testing::Values(DeleteCase{true, true}, DeleteCase{false, false}),
                         [](const testing::TestParamInfo<DeleteCase>& param) {
                           return param.param.answer ? "Yes" : "No";
                         });

// Enter on the question as the window shows it keeps the location and saves nothing.
TEST_F(LibraryMenu, EnterOnTheDeleteQuestionKeepsTheLocation) {
  Start({library});
  PickLocation(1);
  QtUiService ui;
  QString asked;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    poll.stop();
    asked = box->text();
    QTest::keyClick(box, Qt::Key_Return);
    // Had Enter not closed it, the test would wait for ever.
    if (box->isVisible()) box->reject();
  });
  poll.start(10);
  ClickMenu(FrmMain->main_menu_library, FrmMain->main_menu_l_delete_location);
  EXPECT_EQ(asked.toStdString(),
            "Delete the location \"Office\" and all its settings from the library?\n"
            "The library is saved at once.");
  EXPECT_EQ(folder.dir.Read("lib/library.plb"), kLibrary);
  EXPECT_EQ(FrmMain->CurrentLocation->Name, "Office");
  EXPECT_EQ(FrmMain->CbLocation->count(), 3);
}

}  // namespace
