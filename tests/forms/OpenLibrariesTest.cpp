#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <filesystem>

#include "ProgramStart.h"
#include "WhileModal.h"
#include "documents/ULocationReader.h"
#include "forms/controls/ComboBox.h"
#include "forms/controls/ListBox.h"
#include "forms/main/UFrmMain.h"
#include "forms/settings/UFrmUpdateLibrary.h"

namespace {

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

using Texts = std::vector<std::string>;

// Libraries named a to j, each with its letter as its name.
class OpenLibraries : public testing::Test {
 protected:
  void SetUp() override {
    folder.WriteVersion("appliname=A\r\n");
    folder.dir.Write("test.lng", ReadBytes(PWB_APPDIR "/English.lng"));
    for (char name = 'a'; name <= 'j'; ++name)
      folder.dir.Write(std::string("libs/") + name + ".plb", std::string("Name=") + name + "\r\n");
  }

  void Start(const std::vector<std::string>& arguments = {}) {
    folder.Start(arguments);
    ASSERT_TRUE(folder.Show());
  }

  std::string Library(char name) const { return folder.dir.Path() + "libs/" + name + ".plb"; }
  std::string Shown() const { return FrmMain->EdLibraryName->text().toStdString(); }

  // Opens the File menu from the menu bar, as the user does.
  QMenu* FileMenu() {
    QMenuBar* bar = FrmMain->MainMenu1;
    if (!FrmMain->main_menu_file->isVisible())
      QTest::mouseClick(bar, Qt::LeftButton, {},
                        bar->actionGeometry(FrmMain->main_menu_file->menuAction()).center());
    EXPECT_TRUE(FrmMain->main_menu_file->isVisible());
    return FrmMain->main_menu_file;
  }
  void Click(QMenu* menu, QAction* item) {
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  }
  void OpenWithDialog(char name) {
    folder.ui.files.push_back(Library(name));
    Click(FileMenu(), FrmMain->main_menu_open_library);
  }
  // The recent list's items as the File menu shows them; the menu is closed again.
  Texts Recent() {
    QMenu* file = FileMenu();
    Texts texts;
    for (QAction* item : FrmMain->main_menu_recent->actions())
      texts.push_back(item->text().toStdString());
    enabled = FrmMain->main_menu_recent->menuAction()->isEnabled();
    file->close();
    return texts;
  }
  Texts Listed(const std::string& names) const {
    Texts texts;
    int number = 1;
    for (char name : names) texts.push_back("&" + std::to_string(number++) + " " + Library(name));
    return texts;
  }
  void ChooseRecent(int index) {
    QMenu* file = FileMenu();
    Click(file, FrmMain->main_menu_recent->menuAction());
    // A submenu opens a moment after the press.
    QMenu* recent = FrmMain->main_menu_recent;
    ASSERT_TRUE(WaitUntil([recent] { return recent->isVisible(); }));
    Click(recent, recent->actions().at(index));
  }

  // What the window answered to a drag's entry and to its drop.
  struct Answer {
    bool entered = false;
    Qt::DropAction enterAction = Qt::IgnoreAction;
    bool dropped = false;
    Qt::DropAction dropAction = Qt::IgnoreAction;
  };

  // A drag of the files over the main window and their drop, as the desktop delivers them; the
  // source proposes the action that the keys held choose among the actions it can do.
  Answer DragAndDrop(const std::vector<std::string>& paths, Qt::DropActions actions,
                     Qt::KeyboardModifiers keys, Qt::DropAction proposed) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    data.setUrls(urls);
    const QPoint point(300, 150);
    Answer answer;
    QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, keys);
    EXPECT_EQ(enter.proposedAction(), proposed);
    QApplication::sendEvent(FrmMain, &enter);
    answer.entered = enter.isAccepted();
    answer.enterAction = enter.dropAction();
    QDropEvent drop(point, actions, &data, Qt::LeftButton, keys);
    EXPECT_EQ(drop.proposedAction(), proposed);
    QApplication::sendEvent(FrmMain, &drop);
    answer.dropped = drop.isAccepted();
    answer.dropAction = drop.dropAction();
    return answer;
  }
  void Drop(const std::vector<std::string>& paths) {
    ASSERT_TRUE(DragAndDrop(paths, Qt::CopyAction, Qt::NoModifier, Qt::CopyAction).entered);
  }

  ProgramStart folder;
  bool enabled = false;
};

// A library of CP932 and one that names UTF-8, one after the other in one window: each is shown in
// its own code page, and a change to either saves only what it changed.
TEST_F(OpenLibraries, EachLibraryIsShownAndSavedInItsOwnCodePage) {
  std::filesystem::copy(PWB_SOURCE_DIR "/examples", folder.dir.Path() + "examples",
                        std::filesystem::copy_options::recursive);
  const std::string utf8Folder = folder.dir.Path() + "utf8 \xE2\x98\x83/";
  std::filesystem::copy(PWB_TEST_DATA "/forms/utf8", utf8Folder,
                        std::filesystem::copy_options::recursive);
  const std::string sample = folder.dir.Path() + "examples/sample.plb";
  const std::string cafe = utf8Folder + "cafe.plb";
  const std::string sampleBytes = ReadBytes(sample);
  Start();
  const QString sampleName = QString::fromUtf8("みどり町 見本ライブラリ");
  const QString cafeName = QString::fromUtf8("Caf\xC3\xA9 \xE2\x98\x83 \xE5\x8F\xB7");
  for (const std::string& path : {sample, cafe}) {
    folder.ui.files.push_back(path);
    Click(FileMenu(), FrmMain->main_menu_open_library);
  }
  ASSERT_TRUE(folder.ui.Messages().empty()) << folder.ui.Messages().front();
  EXPECT_EQ(FrmMain->EdLibraryName->text(), cafeName);
  EXPECT_EQ(FrmMain->EdBasePath->text(), QString::fromStdString(utf8Folder));
  ASSERT_EQ(FrmMain->LsMagazine->count(), 1);
  EXPECT_EQ(FrmMain->LsMagazine->item(0)->text(), cafeName + " Spring");
  EXPECT_EQ(FrmMain->EdMagazine->text(), cafeName + " Spring");
  // Back to the first through the File menu, then to the second again.
  ChooseRecent(1);
  EXPECT_EQ(FrmMain->EdLibraryName->text(), sampleName);
  ASSERT_GT(FrmMain->LsMagazine->count(), 0);
  EXPECT_EQ(FrmMain->LsMagazine->item(0)->text(), QString::fromUtf8("みどり通信 春の号"));
  ChooseRecent(1);
  EXPECT_EQ(FrmMain->EdLibraryName->text(), cafeName);

  const QString description = QString::fromUtf8(
      "\xC3\x9C"
      "ber \xE2\x98\x83");
  auto* dialog = FrmUpdateLibrary;
  EXPECT_TRUE(WhileModal(
      dialog, [] { QTest::mouseClick(FrmMain->main_bt_edit_library, Qt::LeftButton); },
      [&] {
        Type(dialog->findChild<QLineEdit*>(QStringLiteral("EdDescription")), description);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("uplib_bt_ok")),
                          Qt::LeftButton);
      }));
  ASSERT_TRUE(folder.ui.Messages().empty()) << folder.ui.Messages().front();
  EXPECT_EQ(FrmMain->EdLibraryDescription->text(), description);
  EXPECT_EQ(ReadBytes(cafe), ReadBytes(PWB_TEST_DATA "/forms/utf8_cafe_saved.plb"));
  EXPECT_EQ(ReadBytes(sample), sampleBytes);
}

TEST_F(OpenLibraries, TheFileMenuOffersTheEightOpenedLastNewestFirst) {
  // The command line counts as opened.
  Start({Library('a')});
  EXPECT_EQ(Recent(), Listed("a"));
  OpenWithDialog('b');
  OpenWithDialog('c');
  EXPECT_EQ(Shown(), "c");
  EXPECT_EQ(Recent(), Listed("cba"));
  // Opened again, a library moves to the top and is listed once.
  OpenWithDialog('a');
  EXPECT_EQ(Recent(), Listed("acb"));
  // The ninth pushes out the one opened longest ago.
  for (char name : std::string("defghi")) OpenWithDialog(name);
  EXPECT_EQ(Recent(), Listed("ihgfedac"));
  OpenWithDialog('j');
  EXPECT_EQ(Recent(), Listed("jihgfeda"));
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(folder.ui.Messages().empty());
}

TEST_F(OpenLibraries, ChoosingOneOpensItAndAVanishedOneIsDropped) {
  Start({Library('a')});
  OpenWithDialog('b');
  OpenWithDialog('c');
  std::filesystem::remove(Library('b'));
  EXPECT_EQ(Recent(), Listed("ca"));
  ChooseRecent(1);
  EXPECT_EQ(Shown(), "a");
  EXPECT_EQ(Recent(), Listed("ac"));
  // With none left the submenu is there but cannot be opened.
  std::filesystem::remove(Library('a'));
  std::filesystem::remove(Library('c'));
  EXPECT_EQ(Recent(), Texts{});
  EXPECT_FALSE(enabled);
}

TEST_F(OpenLibraries, AMissingLibraryOnTheCommandLineIsNotRemembered) {
  Start({folder.dir.Path() + "libs/none.plb"});
  EXPECT_EQ(Recent(), Texts{});
}

TEST_F(OpenLibraries, ADroppedLibraryOpensAndAnythingElseIsRefusedOnce) {
  Start();
  folder.dir.Write("notes.txt", "");
  Drop({Library('a')});
  EXPECT_EQ(Shown(), "a");
  EXPECT_EQ(Recent(), Listed("a"));
  EXPECT_TRUE(folder.ui.Messages().empty());

  // Letter case does not matter to the extension.
  folder.dir.Write("libs/UPPER.PLB", "Name=upper\r\n");
  Drop({folder.dir.Path() + "libs/UPPER.PLB"});
  EXPECT_EQ(Shown(), "upper");

  Drop({folder.dir.Path() + "notes.txt"});
  // Two libraries at once are refused too, with one message for both.
  Drop({Library('b'), Library('c')});
  EXPECT_EQ(Shown(), "upper");
  const Texts messages = folder.ui.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find(folder.dir.Path() + "notes.txt"), std::string::npos);
  EXPECT_NE(messages[1].find(Library('b') + "\n" + Library('c')), std::string::npos) << messages[1];
}

// A drop is taken as a copy, or a link, never as a move, which lets the source delete the
// library; a drag that can only move is refused and opens nothing.
TEST_F(OpenLibraries, ADroppedLibraryIsCopiedOrLinkedNeverMoved) {
  Start();
  const struct {
    const char* name;
    Qt::DropActions actions;
    Qt::DropAction proposed;
    bool taken;
    Qt::DropAction action;
  } cases[] = {
      {"MoveProposedCopyPossible", Qt::CopyAction | Qt::MoveAction, Qt::MoveAction, true,
       Qt::CopyAction},
      {"MoveProposedLinkPossible", Qt::MoveAction | Qt::LinkAction, Qt::MoveAction, true,
       Qt::LinkAction},
      {"OnlyMovePossible", Qt::MoveAction, Qt::MoveAction, false, Qt::IgnoreAction},
  };
  char name = 'a';
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Shift asks for a move.
    const Answer answer = DragAndDrop({Library(name)}, c.actions, Qt::ShiftModifier, c.proposed);
    EXPECT_EQ(answer.entered, c.taken);
    EXPECT_EQ(answer.dropped, c.taken);
    if (c.taken) {
      EXPECT_EQ(answer.enterAction, c.action);
      EXPECT_EQ(answer.dropAction, c.action);
    }
    EXPECT_EQ(Shown(), c.taken ? std::string(1, name) : "b");
    ++name;
  }
  EXPECT_TRUE(folder.ui.Messages().empty());
}

TEST_F(OpenLibraries, ALibraryOpensAlsoWhenTheListCannotBeKept) {
  // A file where the program's state folder should be.
  folder.user.dir.Write("state/PelorinWebBuilder", "");
  Start({Library('a')});
  EXPECT_EQ(Shown(), "a");
  ASSERT_EQ(folder.ui.Messages().size(), 1u);
  EXPECT_NE(folder.ui.Messages()[0].find("PelorinWebBuilder"), std::string::npos);
}

// The location chosen last in a library is chosen again when it opens again, also after a
// restart; one that the library no longer has leaves the built-in one.
TEST_F(OpenLibraries, TheLocationChosenLastIsChosenAgain) {
  const std::string k =
      folder.dir.Write("other/k.plb", "Name=k\r\nLocation=Office\r\nLocation=Hall\r\n");
  Start({k});
  PickLocation(2);
  ASSERT_EQ(FrmMain->CurrentLocation->Name, "Hall");
  ComboBox* box = FrmMain->CbLocation;
  OpenWithDialog('a');
  EXPECT_EQ(FrmMain->CurrentLocation->Name, "Default");
  ChooseRecent(1);
  EXPECT_EQ(Shown(), "k");
  EXPECT_EQ(FrmMain->CurrentLocation->Name, "Hall");
  EXPECT_EQ(box->currentText(), "Hall");

  folder.startup.reset();
  Start({});
  folder.ui.files.push_back(k);
  Click(FileMenu(), FrmMain->main_menu_open_library);
  EXPECT_EQ(FrmMain->CurrentLocation->Name, "Hall");
  // Opened again on the location it remembers, the library writes nothing of it.
  const std::string store = folder.user.State() + "PelorinWebBuilder/recent_libraries_locations";
  const ino_t inode = InodeOf(store);
  folder.ui.files.push_back(k);
  Click(FileMenu(), FrmMain->main_menu_open_library);
  EXPECT_EQ(FrmMain->CurrentLocation->Name, "Hall");
  EXPECT_NE(inode, 0u);
  EXPECT_EQ(InodeOf(store), inode);

  folder.dir.Write("other/k.plb", "Name=k\r\nLocation=Office\r\n");
  OpenWithDialog('a');
  ChooseRecent(1);
  EXPECT_EQ(FrmMain->CurrentLocation->Name, "Default");
  EXPECT_TRUE(folder.ui.Messages().empty());
}

// The open dialog starts in the folder of the library shown, else of the one opened last.
TEST_F(OpenLibraries, TheOpenDialogStartsInTheFolderOfTheLibraryShownOrOpenedLast) {
  const std::string k = folder.dir.Write("other/k.plb", "Name=k\r\n");
  const auto startsIn = [this] {
    folder.ui.shown.clear();
    folder.ui.files.push_back(std::nullopt);
    Click(FileMenu(), FrmMain->main_menu_open_library);
    return folder.ui.shown.empty() ? std::string("<none>") : folder.ui.shown.back().folder;
  };
  Start({});
  EXPECT_EQ(startsIn(), "");
  OpenWithDialog('a');
  EXPECT_EQ(startsIn(), folder.dir.Path() + "libs/");
  folder.ui.files.push_back(k);
  Click(FileMenu(), FrmMain->main_menu_open_library);
  EXPECT_EQ(startsIn(), folder.dir.Path() + "other/");
  folder.startup.reset();
  Start({});
  EXPECT_EQ(startsIn(), folder.dir.Path() + "other/");
  // Where the list cannot be kept, the library shown still gives its folder.
  folder.startup.reset();
  std::filesystem::remove_all(folder.user.State());
  folder.user.dir.Write("state/PelorinWebBuilder", "");
  Start({Library('a')});
  EXPECT_EQ(startsIn(), folder.dir.Path() + "libs/");
}

}  // namespace
