#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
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
#include "forms/ShownMessage.h"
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
  // The places of the items are known only once the menu is open, so the second click would go
  // astray without this. A failure returns from this function alone.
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
  // Separators are passed over, so an index into the result counts only items that can be clicked;
  // index 3 is the deletion of a location. The state is read with the menu open, as the user would
  // find it.
  for (QAction* item : menu->actions())
    if (!item->isSeparator()) enabled.push_back(item->isEnabled());
  // An open menu would be closed by the next click on its title, so it is closed here and the
  // function can be called again at once.
  QTest::keyClick(menu, Qt::Key_Escape);
  return enabled;
}

// The installed program, which holds the starter set, with no library open.
class NewLibrary : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(startup.ShowMainWindow()); }

  // The path is queued first, since the dialog takes its answer while the click is still running.
  void ChooseNew(const std::string& path) {
    ui.files.push_back(path);
    ClickMenu(FrmMain->main_menu_file, FrmMain->main_menu_new_library);
  }

  // Members are built in this order and destroyed in reverse, so the program goes before the
  // interface that answers it and the folder it wrote to.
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
  EXPECT_EQ(FrmMain->Library->MagazineFiles(), Texts{"news.pmg"});
  // The paths are stored as the documents store them.
  EXPECT_EQ(FrmMain->Library->GetDirMagazine(), "magazine\\");
  EXPECT_EQ(FrmMain->Library->GetDefaultDictionary(), "dic\\dictionary.txt");
  EXPECT_EQ(FrmMain->Library->GetDefaultDestinationDir(), "public\\");
  // Every file that the settings name is there, the grid marking none as missing.
  for (const char* file :
       {"dic/dictionary.txt", "template/cover.html", "template/page.html", "article/news.txt",
        "public/design.css", "public/layout.css", "magazine/news.pmg"})
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "club/" + file)) << file;
  EXPECT_NE(dir.Read("club/public/layout.css").find("\r\nWidthLeft=180px\r\n"), std::string::npos);

  ClickMenu(FrmMain->main_menu_library, FrmMain->main_menu_l_build_all);
  EXPECT_EQ(ui.Messages(), Texts{IniReader->ReadMessage("main_lib_done")});
  const std::string page = dir.Read("club/public/news.html");
  EXPECT_NE(page.find("Welcome"), std::string::npos) << page;
  EXPECT_NE(page.find("&copy;"), std::string::npos) << page;
  EXPECT_NE(page.find("href=\"layout.css\""), std::string::npos) << page;
}

// The desktop's locale decides: a UTF-8 one gets a library that names UTF-8, its texts and page
// template in UTF-8; any other one a library of the program's code page, as before.
TEST_F(NewLibrary, IsWrittenInTheCodePageOfTheDesktopsLocale) {
  struct Case {
    const char* locale;
    const char* file;  // as the file system spells it
    const char* name;  // in the library file
    const char* codePageLine;
    const char* charset;
  };
  const Case cases[] = {
      {"C.UTF-8", "Caf\xC3\xA9 \xE2\x98\x83 \xE5\x8F\xB7", "Caf\xC3\xA9 \xE2\x98\x83 \xE5\x8F\xB7",
       "CodePage=UTF-8\r\n", "<meta charset=\"utf-8\">\r\n"},
      {"C", "\xE5\x8F\xB7", "\x8D\x86", nullptr, "<meta charset=\"Shift_JIS\">\r\n"},
  };
  const char* const before = std::getenv("LC_ALL");
  const std::string kept = before != nullptr ? before : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ::setenv("LC_ALL", c.locale, 1);
    const std::string folder = dir.Path() + c.locale + "/";
    ChooseNew(folder + c.file);
    ASSERT_TRUE(ui.Messages().empty()) << ui.Messages().front();
    EXPECT_EQ(FrmMain->EdLibraryName->text(), QString::fromUtf8(c.file));
    const std::string library = dir.Read(std::string(c.locale) + "/" + c.file + ".plb");
    EXPECT_EQ(library.rfind(std::string("Name=") + c.name + "\r\n", 0), 0u) << library;
    EXPECT_EQ(library.find("CodePage=") != std::string::npos, c.codePageLine != nullptr) << library;
    if (c.codePageLine != nullptr) {
      EXPECT_NE(library.find(c.codePageLine), std::string::npos);
    }
    EXPECT_NE(library.find(std::string("File.Magazine=") + c.name + ".pmg\r\n"), std::string::npos)
        << library;
    const std::string page = dir.Read(std::string(c.locale) + "/template/page.html");
    EXPECT_NE(page.find(c.charset), std::string::npos) << page;
    EXPECT_TRUE(std::filesystem::exists(folder + "article/" + c.file + ".txt"));
  }
  if (before != nullptr)
    ::setenv("LC_ALL", kept.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
}

TEST_F(NewLibrary, AFileThatIsThereIsNeverWrittenOver) {
  const std::string there = dir.Write("news.plb", "Name=Kept\r\n");
  ChooseNew(there);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0],
            IniReader->ReadMessage("newlib_error_exists", {platform::ShownPath(there)}));
  // A refusal must leave no trace: the file is unchanged, no magazine folder is made, and the edit
  // button stays disabled because no library was opened.
  EXPECT_EQ(dir.Read("news.plb"), "Name=Kept\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "magazine"));
  EXPECT_FALSE(FrmMain->main_bt_edit_library->isEnabled());
}

// A second library in the folder of the first has a magazine, an article and a page of its own.
TEST_F(NewLibrary, TwoLibrariesInOneFolderBuildTwoPages) {
  ChooseNew(dir.Path() + "news.plb");
  const std::string first = dir.Read("magazine/news.pmg");
  ChooseNew(dir.Path() + "other.plb");
  ASSERT_TRUE(ui.Messages().empty()) << ui.Messages().front();
  EXPECT_EQ(FrmMain->Library->MagazineFiles(), Texts{"other.pmg"});
  EXPECT_EQ(FrmMain->CurrentMagazine->GetDisplayName(),
            IniReader->ReadMessage("newlib_magazine_name", {std::string("other")}));
  EXPECT_EQ(dir.Read("magazine/news.pmg"), first);
  ClickMenu(FrmMain->main_menu_library, FrmMain->main_menu_l_build_all);
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "public/other.html"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "article/other.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "public/news.html"));
}

// A magazine file of the library's name that is there is kept when no other library of the
// folder lists it, as a second try keeps what the first wrote; one that another library lists,
// however it spells its folder, is left to it and the name gets a number.
TEST_F(NewLibrary, AStarterMagazineIsKeptOnlyWhenNoOtherLibraryListsIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* stem;   // the name of the new magazine's files
    const char* shown;  // its name in the list; nullptr: the starter's
  } cases[] = {
      {"left over", {{"magazine/news.pmg", "Name=Kept news\r\n"}}, "news", "Kept news"},
      {"listed by another library",
       {{"town.plb", "Dir.Magazine=magazine\\\r\nFile.Magazine=news.pmg\r\n"},
        {"magazine/news.pmg", "Name=Town News\r\n"}},
       "news2",
       nullptr},
      {"listed through another folder, missing, in a .PLB",
       {{"town.PLB",
         "Dir.Magazine=old\\..\\magazine\\\r\nFile.Magazine=news.pmg\r\n"
         "File.Magazine=news2.pmg\r\n"}},
       "news3",
       nullptr},
      {"another library's own magazine",
       {{"town.plb", "Dir.Magazine=magazine\\\r\nFile.Magazine=town.pmg\r\n"}},
       "news",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = std::string(c.what) + "/";
    for (const auto& [file, bytes] : c.files) dir.Write(folder + file, bytes);
    ChooseNew(dir.Path() + folder + "news.plb");
    ASSERT_TRUE(ui.Messages().empty()) << ui.Messages().front();
    const std::string stem = c.stem;
    EXPECT_EQ(FrmMain->Library->MagazineFiles(), Texts{stem + ".pmg"});
    ASSERT_TRUE(FrmMain->CurrentMagazine);
    EXPECT_EQ(
        FrmMain->CurrentMagazine->GetDisplayName(),
        c.shown ? c.shown : IniReader->ReadMessage("newlib_magazine_name", {std::string("news")}));
    if (!c.shown) {
      EXPECT_EQ(FrmMain->CurrentMagazine->GetArticle(), stem + ".txt");
      EXPECT_EQ(FrmMain->CurrentMagazine->GetDestination(), stem + ".html");
    }
    for (const auto& [file, bytes] : c.files) EXPECT_EQ(dir.Read(folder + file), bytes) << file;
  }
}

// A library file's name that is taken, chosen in the window's own save dialog, is refused once,
// with no question of the dialog's before.
TEST_F(NewLibrary, ATakenNameInTheSaveDialogIsRefusedOnce) {
  const std::string there = dir.Write("news.plb", "Name=Kept\r\n");
  QtUiService qt;
  int dialogs = 0;
  QTimer dialogPoll;
  QObject::connect(&dialogPoll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    // Shown again after a question: the name was not taken as chosen.
    if (++dialogs > 1) {
      dialog->reject();
      return;
    }
    dialog->setDirectory(QString::fromStdString(dir.Path()));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("news.plb"));
    QTest::keyClick(name, Qt::Key_Return);
  });
  // Boxes are answered by a timer of their own: one may open inside the dialog's answer.
  std::vector<std::string> boxes;
  QTimer boxPoll;
  QObject::connect(&boxPoll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    boxes.push_back(box->text().toStdString());
    QTest::keyClick(box, Qt::Key_Return);
  });
  dialogPoll.start(10);
  boxPoll.start(10);
  ClickMenu(FrmMain->main_menu_file, FrmMain->main_menu_new_library);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(boxes, Texts{ShownMessage(IniReader->ReadMessage("newlib_error_exists",
                                                             {platform::ShownPath(there)}))
                             .toStdString()});
  EXPECT_EQ(dir.Read("news.plb"), "Name=Kept\r\n");
}

TEST_F(NewLibrary, AStarterFileThatIsThereIsKeptAsItIs) {
  // Put there before the command, so that one starter file finds its place taken while the others
  // are still written around it.
  dir.Write("dic/dictionary.txt", "mine\tours\r\n");
  ChooseNew(dir.Path() + "news.plb");
  EXPECT_TRUE(ui.Messages().empty()) << ui.Messages().front();
  EXPECT_EQ(dir.Read("dic/dictionary.txt"), "mine\tours\r\n");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "template/page.html"));
}

TEST_F(NewLibrary, CancellingTheDialogMakesNothing) {
  // An empty optional stands for a cancelled dialog. No library is open afterwards, which shows in
  // the empty file name.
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
  // With an empty list of arguments the program starts with no library open.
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
    // One entry for each menu item, in the order of the menu. A button that governs two items
    // stands twice: entries 2 and 3 both follow main_bt_edit_location. An item added to the menu
    // needs its button added here at the same place.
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
  // Opened in the running program and not by a new start, so the items have to change from
  // disabled to enabled.
  FrmMain->OpenNativeLibrary(library);
  EXPECT_EQ(LibraryItemsEnabled(), buttons());
  // Compared with fixed values as well, since items and buttons could agree and both be wrong.
  // Entries 2 and 3 are off because the built-in location Default is selected.
  EXPECT_EQ(LibraryItemsEnabled(),
            (std::vector<bool>{true, true, false, false, true, true, true, true, true, true}));
  // Index 0 is Default, so 1 is Office, the first location in the file; now its two items are
  // enabled too.
  PickLocation(1);
  EXPECT_EQ(LibraryItemsEnabled(), buttons());
  EXPECT_TRUE(LibraryItemsEnabled()[3]);
}

TEST_F(LibraryMenu, AnItemDoesWhatItsButtonDoes) {
  Start({library});
  // The dialog is modal, so the click that opened it returns only after Escape has closed it.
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
