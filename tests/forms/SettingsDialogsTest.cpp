/*
 * Drives the library, location and magazine settings dialogs with simulated clicks and keys, then
 * checks the saved files against golden files and the main window's fields, lists and grid against
 * expected texts. The fixture class writes a small library into a temporary folder and starts the
 * program on it; WhileModal opens a dialog and runs a check while it is up. Tables of cases hold
 * callbacks rather than window pointers, so that they reach the windows of whichever start is
 * current. Messages and questions do not open as boxes here: folder.ui records them in order and
 * gives the answers scripted beforehand, so answers have to be set before the step that asks.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CaptionKeys.h"
#include "ProgramStart.h"
#include "WhileModal.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "documents/UMagazineReader.h"
#include "forms/Windows.h"
#include "forms/controls/ComboBox.h"
#include "forms/controls/ListBox.h"
#include "forms/controls/StringGrid.h"
#include "forms/layout/UFrmEditLayout.h"
#include "forms/main/UFrmMain.h"
#include "forms/settings/UFrmUpdateLibrary.h"
#include "forms/settings/UFrmUpdateLocation.h"
#include "forms/settings/UFrmUpdateMagazine.h"
#include "platform/CodePage.h"

namespace {

namespace fs = std::filesystem;

// Records the path it was given beside itself.
const char* const kEditor =
    "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/edited.part\"\n"
    "mv \"$(dirname \"$0\")/edited.part\" \"$(dirname \"$0\")/edited.txt\"\n";

// The message texts of the test language, short enough that a test can spell out the filled-in
// result. With update_note_toolong, for example, a label, the length found and the limit become
// "uplib_lb_description: 40000 over 32767". A changed text or placeholder here has to be followed
// in the expectations below.
const char* const kMessages =
    "[Message]\r\nmain_loc_new_title=new location\r\nmain_loc_new_blank=create %s?\r\n"
    "main_loc_new_notfound=no %s, create?\r\nmain_loc_creating=creating %s\r\n"
    "uploc_error_period=no period\r\n"
    "uploc_error_equals=no equals\r\nuploc_error_linebreak=no line break\r\n"
    "uploc_error_empty=no name\r\nuploc_error_builtin=%s is built in\r\n"
    "uploc_error_taken=%s is taken\r\nuploc_error_codepage=name not in %s\r\n"
    "update_error_codepage=%s: not in %s\r\n"
    "update_error_linebreak=%s: line break\r\nupdate_error_length=%s: over %d\r\n"
    "update_note_toolong=%s: %d over %d\r\n"
    "edlayout_new=new layout\r\nlib_error_unreadable=unreadable %s\r\n"
    "mag_error_unreadable=left out %s\r\nmag_unreadable_name=%s (unreadable)\r\n";

// The library of tests/data/forms/settings: locations Tokyo and Kyoto, magazines Spring, two of
// the name Season (summer and autumn) and winter, which has no name.
const char* const kFixture[] = {"library.plb", "magazine/spring.pmg", "magazine/summer.pmg",
                                "magazine/autumn.pmg", "magazine/winter.pmg"};

// Reads golden files and, through Fixture, the settings library as raw bytes, so comparisons also
// cover line ends and the code page's encoding.
std::string Data(const std::string& name) {
  return ReadBytes(std::string(PWB_TEST_DATA) + "/forms/" + name);
}

// Decodes the UTF-8 literals of this source, such as the Japanese names, into the text a widget
// holds.
QString Shown(const char* utf8) { return QString::fromUtf8(utf8); }

// A component of a dialog by its name.
template <typename T>
T* Named(QWidget* window, const char* name) {
  // findChild searches all levels below the window, so a component inside a group box is found as
  // well as a direct child.
  T* component = window->findChild<T*>(QString::fromLatin1(name));
  // The function returns a value, so the fatal ASSERT form cannot be used here. A missing
  // component is reported by name and the caller gets null, which the layout test checks before it
  // goes on.
  EXPECT_NE(component, nullptr) << name;
  return component;
}

QLineEdit* EditOf(QWidget* window, const char* name) { return Named<QLineEdit>(window, name); }

// Pastes the text over what the edit holds, as a user does with Ctrl+V.
void Paste(QLineEdit* edit, const QString& text) {
  // The clipboard carries line breaks and tens of thousands of characters in one step, which makes
  // it the way to offer an edit a text of several lines or an overlong one.
  QApplication::clipboard()->setText(text);
  QTest::mouseClick(edit, Qt::LeftButton);
  // Selecting everything first makes the paste replace the old value; without it the text would go
  // in at the cursor.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

void Click(QWidget* window, const char* button) {
  QTest::mouseClick(Named<QPushButton>(window, button), Qt::LeftButton);
}

using Texts = std::map<std::string, QString>;

// What every edit of the dialog shows, by name.
Texts EditTexts(QWidget* window) {
  // Edits without an object name are left out. Tests compare the whole map, so an additional named
  // edit or a lost one fails them just as a wrong text does.
  Texts texts;
  for (QLineEdit* edit : window->findChildren<QLineEdit*>())
    if (!edit->objectName().isEmpty()) texts[edit->objectName().toStdString()] = edit->text();
  return texts;
}

// Replaces the box's text key by key and leaves the focus in it. The name is then only typed: the
// program takes it up when the focus moves away or a command is given, and that is the step the
// tests perform and check next.
void TypeLocation(const char* text) {
  QLineEdit* edit = FrmMain->CbLocation->lineEdit();
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, QString::fromUtf8(text));
}
// Rows count from 0 in the fixture's order: Spring, summer, autumn, winter. The click also takes
// the focus from the location box, which one test uses as a way of leaving it.
void PickMagazine(int index) {
  ListBox* list = FrmMain->LsMagazine;
  // An item's rectangle is in the viewport's coordinates, and the viewport is the widget that
  // receives an item view's mouse events, so the click goes there and not to the list itself.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(index)).center());
}
// Row 0 is the built-in Default and the library's locations follow in file order, so the fixture
// gives Default, Tokyo, Kyoto and row 1 is Tokyo.
std::vector<std::string> Locations() {
  std::vector<std::string> names;
  for (int i = 0; i < FrmMain->CbLocation->count(); ++i)
    names.push_back(FrmMain->CbLocation->itemText(i).toStdString());
  return names;
}
// These are display names: a magazine without a stored name is listed under its file name, as
// winter.pmg is.
std::vector<std::string> Magazines() {
  std::vector<std::string> names;
  for (int i = 0; i < FrmMain->LsMagazine->count(); ++i)
    names.push_back(FrmMain->LsMagazine->item(i)->text().toStdString());
  return names;
}
// Column comes first, then row. As the tests use the grid, column 5 holds the value in effect, and
// a mark in column 1, 2 or 3 tells that the library, the location or the magazine supplies it. Row
// 1 is the dictionary, 2 the cover, 5 the destination, 6 the location's name and 8 the design CSS.
std::string Cell(int column, int row) { return FrmMain->GdValidArguments->Cell(column, row); }

// Gives each test a fresh copy of the library and a running, active main window with no dialog
// open. A test that alters files has to call Start again for the program to read them; one that
// loops over cases calls Prepare and Start for each, so that what one case saved does not reach
// the next.
class SettingsDialogs : public testing::Test {
 protected:
  void SetUp() override {
    Prepare();
    Start();
  }

  // Puts the settings, language file, editor script and library files back to their first
  // contents. Other files that a case has added to the folder stay there until the test ends.
  void Prepare() {
    const std::string& dir = folder.dir.Path();
    // The folder's path ends with a separator, so the script's name can be appended directly, here
    // and in Lib().
    folder.dir.Write("PelorinWebBuilder.ini",
                     "[PelorinWebBuilder]\r\nLang=test.lng\r\nEditorPath=" + dir + "editor.sh\r\n");
    // Replaces the empty language file that ProgramStart's constructor wrote under the same name.
    folder.dir.Write("test.lng", kMessages);
    folder.WriteVersion("appliname=A\r\n");
    // The script is started as a program of its own, which needs the execute permission; Write
    // returns the path that the permission is set on.
    fs::permissions(folder.dir.Write("editor.sh", kEditor), fs::perms::owner_all);
    // Each start is a first one: no location chosen in an earlier case is chosen again.
    fs::remove_all(folder.user.Config());
    fs::remove_all(folder.user.State());
    for (const char* file : kFixture) folder.dir.Write("lib/" + std::string(file), Fixture(file));
  }

  // Ends the running program, if there is one, and starts the next on the files as they are now.
  // Calling it without Prepare is how a test shows what was really saved: the new program knows
  // only what it reads back.
  void Start(bool withLibrary = true) {
    // ProgramStart::Start builds the new Startup before its assignment destroys the old one.
    // Resetting first keeps two programs, with two sets of windows, from existing at once.
    folder.startup.reset();
    // Cleared before the start and not after it, so that a message raised while the library is
    // read can still be counted by the test.
    folder.ui.shown.clear();
    if (withLibrary)
      folder.Start({Lib() + "library.plb"});
    else
      folder.Start();
    ASSERT_TRUE(folder.Show());
    FrmMain->activateWindow();
    // Focus and key events depend on the active window, so no test goes on before the main window
    // has become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(FrmMain));
  }

  // The file as it was before the program touched it, for comparison with Saved.
  static std::string Fixture(const std::string& file) { return Data("settings/" + file); }
  std::string Lib() const { return folder.dir.Path() + "lib/"; }
  // A file in place of the magazine folder, so that no save can make the folder there; and the
  // folder back.
  void BlockMagazineFolder() const {
    // The folder has to be moved away before a file can take its name. Its contents stay intact in
    // magazine.away for UnblockMagazineFolder, which a test has to call before it expects a save
    // to work again.
    fs::rename(Lib() + "magazine", Lib() + "magazine.away");
    std::ofstream(Lib() + "magazine") << "in the way";
  }
  void UnblockMagazineFolder() const {
    // The file has to go first, because a folder cannot be renamed onto an existing file.
    fs::remove(Lib() + "magazine");
    fs::rename(Lib() + "magazine.away", Lib() + "magazine");
  }
  std::string Saved(const std::string& file) const { return ReadBytes(Lib() + file); }

  // Runs the action and closes every modal window that it opens; the names of those windows.
  static std::vector<std::string> ModalsDuring(const std::function<void()>& action) {
    std::vector<std::string> opened;
    // The action often runs from inside a settings dialog. That dialog is already modal and is
    // remembered here, so that it is neither reported nor closed.
    QWidget* already = QApplication::activeModalWidget();
    QTimer closer;
    // An action that opens a modal window may not return until the window closes, so the check
    // runs from a timer, which still fires in the window's own event loop. Without it such an
    // action would hang the test.
    QObject::connect(&closer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal != already) {
        opened.push_back(modal->objectName().toStdString());
        modal->close();
      }
    });
    closer.start(10);
    action();
    // Gives a window that opens shortly after the action has returned about five more timer ticks
    // to be seen and closed.
    QTest::qWait(50);
    return opened;
  }

  // What the editor was handed while `action` ran, or "<nothing>" after a while without it.
  std::string Edited(const std::function<void()>& action, bool expected) {
    const std::string record = folder.dir.Path() + "edited.txt";
    // A record left by an earlier call would otherwise be taken for the result of this one.
    fs::remove(record);
    action();
    // The script writes the path to edited.part and then renames it to edited.txt, so once the
    // record exists its content is complete and can be read without a further wait.
    if (expected) {
      if (!WaitUntil([&] { return fs::exists(record); })) return "<nothing>";
    } else {
      // That nothing happens can only be shown by letting time pass, hence the fixed 300 ms. If
      // the editor does run in that time, its path is returned and the caller's comparison fails
      // showing it.
      QTest::qWait(300);
      if (!fs::exists(record)) return "<nothing>";
    }
    return ReadBytes(record);
  }

  // Questions are not among these; they are found in folder.ui.shown with their kind and caption.
  // Confirming the new location Nara, for instance, gives two entries there but one message here.
  std::vector<std::string> Messages() const { return folder.ui.Messages(); }

  ProgramStart folder;
};

// How to reach each dialog from the main window, what it shows of the fixture, what a user types
// over every field, and the file that OK saves.
struct DialogCase {
  const char* name;
  // A function and not a pointer, because the global is to be read when the case runs: Start
  // replaces the program after the table has been built.
  std::function<QDialog*()> dialog;
  // Picks what the dialog works on, then clicks the command.
  std::function<void()> open;
  // Compared as a whole map, so it names every edit of the dialog, also EdFileName, which typed
  // leaves out.
  Texts shown;
  // The order matters. Tests press Enter in the last edit and Esc in the first, and one types
  // "changed.css" into the last, which is EdDesignCSS in all three dialogs.
  std::vector<std::pair<const char*, const char*>> typed;
  const char* saved;  // the file that OK writes, below the library folder
  const char* kept;   // a file that OK leaves as it was
  // The whole saved file expected after every typed value has been accepted.
  const char* okGolden;
  // The whole file expected after an OK without any change, which is laid out differently from the
  // fixture.
  const char* unchangedGolden;
  const char* ok;
  const char* cancel;
  // What the main window shows once OK has closed the dialog.
  std::function<void()> shownAfterOk;
};

// The order library, location, magazine is relied on: LayoutCases and the CR test's lines follow
// it, and tests pair the tables by index. A new dialog has to be added at the same place in each.
std::vector<DialogCase> DialogCases() {
  return {
      {"library",
       [] { return FrmUpdateLibrary; },
       [] { QTest::mouseClick(FrmMain->main_bt_edit_library, Qt::LeftButton); },
       {{"EdFileName", "library.plb"},
        {"EdName", "Town library"},
        {"EdDescription", "Four magazines in two towns"},
        {"EdMagazineDir", "magazine\\"},
        {"EdSkeltonDir", "template\\"},
        {"EdDictionary", "dic\\dictionary.txt"},
        {"EdCover", "template\\cover.html"},
        {"EdPage", "template\\page.html"},
        {"EdArticleDir", "article\\"},
        {"EdDestinationDir", "public\\"},
        {"EdLayoutCSS", "layout.css"},
        {"EdDesignCSS", "design.css"}},
       {{"EdName", "市立図書館"},
        {"EdDescription", ""},
        {"EdMagazineDir", "mag\\"},
        {"EdSkeltonDir", "skel\\"},
        {"EdDictionary", "dic\\new.txt"},
        {"EdCover", "c.html"},
        {"EdPage", "p.html"},
        {"EdArticleDir", "art\\"},
        {"EdDestinationDir", "out\\"},
        {"EdLayoutCSS", "l.css"},
        {"EdDesignCSS", "d.css"}},
       "library.plb",
       "magazine/spring.pmg",
       "settings_library_ok.plb",
       "settings_library_unchanged.plb",
       "uplib_bt_ok",
       "uplib_bt_cancel",
       [] {
         // The name appears in two fields of the main window, and both have to follow the dialog.
         EXPECT_EQ(FrmMain->EdLibraryName->text(), Shown("市立図書館"));
         EXPECT_EQ(FrmMain->EdLibrary->text(), Shown("市立図書館"));
         EXPECT_EQ(FrmMain->EdLibraryDescription->text(), "");
         // Spring inherits these from the library.
         EXPECT_EQ(Cell(5, 1), "dic\\new.txt");
         // The mark in the library's column says that the dictionary shown in column 5 comes from
         // the library.
         EXPECT_EQ(Cell(1, 1), "f");
         EXPECT_EQ(Cell(5, 2), "c.html");
         EXPECT_EQ(Cell(5, 8), "d.css");
       }},
      {"location",
       [] { return FrmUpdateLocation; },
       [] {
         // On Default, the built-in row 0, the edit button is disabled, so a stored location has
         // to be picked before the click can do anything.
         PickLocation(1);
         QTest::mouseClick(FrmMain->main_bt_edit_location, Qt::LeftButton);
       },
       {{"EdName", "Tokyo"},
        {"EdDictionary", ""},
        {"EdCover", "tokyo\\cover.html"},
        {"EdPage", ""},
        {"EdArticleDir", ""},
        {"EdDestinationDir", "tokyo\\"},
        {"EdLayoutCSS", ""},
        {"EdDesignCSS", "tokyo.css"}},
       {{"EdName", "Osaka"},
        {"EdDictionary", "osaka\\dic.txt"},
        {"EdCover", ""},
        {"EdPage", "osaka\\page.html"},
        {"EdArticleDir", "osaka\\"},
        {"EdDestinationDir", "out\\osaka\\"},
        {"EdLayoutCSS", "osaka_layout.css"},
        {"EdDesignCSS", "osaka.css"}},
       "library.plb",
       "magazine/spring.pmg",
       "settings_location_ok.plb",
       "settings_location_unchanged.plb",
       "uploc_bt_ok",
       "uploc_bt_cancel",
       [] {
         // The renamed location keeps its row between Default and Kyoto; it is neither appended at
         // the end nor deselected.
         EXPECT_EQ(FrmMain->CbLocation->currentIndex(), 1);
         EXPECT_EQ(FrmMain->CbLocation->currentText(), "Osaka");
         EXPECT_EQ(Locations(), (std::vector<std::string>{"Default", "Osaka", "Kyoto"}));
         EXPECT_EQ(FrmMain->CurrentLocation->Name, "Osaka");
         EXPECT_EQ(Cell(5, 6), "Osaka");
         // Spring takes its dictionary from the renamed location now.
         EXPECT_EQ(Cell(5, 1), "osaka\\dic.txt");
         // The fixture's Tokyo has no dictionary, so Spring used the library's. With osaka\dic.txt
         // typed, the mark is expected in the location's column instead.
         EXPECT_EQ(Cell(2, 1), "f");
         EXPECT_TRUE(FrmMain->main_bt_edit_location->isEnabled());
       }},
      {"magazine",
       [] { return FrmUpdateMagazine; },
       [] {
         // Winter is stored without a name, so this case starts from an empty EdName and a list
         // entry that shows the file name.
         PickMagazine(3);
         QTest::mouseClick(FrmMain->main_bt_edit_magazine, Qt::LeftButton);
       },
       {{"EdFileName", "winter.pmg"},
        {"EdName", ""},
        {"EdArticle", "winter.txt"},
        {"EdDestination", "winter.html"},
        {"EdDictionary", ""},
        {"EdCover", ""},
        {"EdPage", ""},
        {"EdDirArticle", ""},
        {"EdDirDestination", ""},
        {"EdLayoutCSS", ""},
        {"EdDesignCSS", ""}},
       {{"EdName", "冬の号"},
        {"EdArticle", ""},
        {"EdDestination", "w.html"},
        {"EdDictionary", "dic\\w.txt"},
        {"EdCover", "w_cover.html"},
        {"EdPage", "w_page.html"},
        {"EdDirArticle", "winter\\"},
        {"EdDirDestination", "out\\"},
        {"EdLayoutCSS", "w_layout.css"},
        {"EdDesignCSS", "w_design.css"}},
       "magazine/winter.pmg",
       "library.plb",
       "settings_winter_ok.pmg",
       "settings_winter_unchanged.pmg",
       "upmag_bt_ok",
       "upmag_bt_cancel",
       [] {
         // With a stored name the entry stops showing winter.pmg, and the row stays where it was
         // and selected.
         EXPECT_EQ(FrmMain->LsMagazine->item(3)->text(), Shown("冬の号"));
         EXPECT_EQ(FrmMain->LsMagazine->currentRow(), 3);
         EXPECT_EQ(FrmMain->EdMagazine->text(), Shown("冬の号"));
         EXPECT_EQ(Cell(4, 5), "out\\");
         EXPECT_EQ(Cell(5, 5), "w.html");
         EXPECT_EQ(Cell(3, 5), "d,f");
         EXPECT_EQ(Cell(4, 8), "(out\\)");
       }},
  };
}

// The main window as a user sees it.
struct MainWindowState {
  std::vector<QString> fields;
  std::vector<std::string> locations;
  std::vector<std::string> magazines;
  std::vector<std::string> cells;
  // The defaulted comparison takes in each member, so a member added later is compared without
  // further work.
  bool operator==(const MainWindowState&) const = default;
};

// Reads the widgets and not the documents behind them, so a comparison of two results shows
// whether anything visible in these parts of the window has changed.
MainWindowState MainWindowShows() {
  MainWindowState display;
  for (QLineEdit* edit :
       {FrmMain->EdLibraryName, FrmMain->EdLibraryDescription, FrmMain->EdBasePath,
        FrmMain->EdLibrary, FrmMain->EdMagazine, FrmMain->CbLocation->lineEdit()})
    display.fields.push_back(edit->text());
  display.locations = Locations();
  display.magazines = Magazines();
  // Stores 9 rows of 6 columns, row by row, as 54 texts; column 5 of row 1 is at index 1 * 6 + 5 =
  // 11. A row or column added to the grid is compared only once these bounds are raised.
  for (int row = 0; row < 9; ++row)
    for (int column = 0; column < 6; ++column) display.cells.push_back(Cell(column, row));
  return display;
}

}  // namespace

// The three cases share one program, since reading the edits changes no document that a later case
// depends on.
TEST_F(SettingsDialogs, EachIsFilledFromItsDocumentWhenShown) {
  for (const DialogCase& c : DialogCases()) {
    SCOPED_TRACE(c.name);
    Texts seen;
    WhileModal(c.dialog(), c.open, [&] { seen = EditTexts(c.dialog()); });
    EXPECT_EQ(seen, c.shown);
  }
  // The magazine's name as stored, not its display name.
  PickMagazine(0);
  WhileModal(
      FrmUpdateMagazine, [] { QTest::mouseClick(FrmMain->main_bt_edit_magazine, Qt::LeftButton); },
      [] {
        // Winter, used in the table, has an empty name, so Spring is needed to see a stored name
        // arrive in the edit.
        EXPECT_EQ(FrmUpdateMagazine->Edit("EdName")->text(), "Spring");
        EXPECT_EQ(FrmUpdateMagazine->Edit("EdDirDestination")->text(), "spring\\");
      });
  EXPECT_TRUE(Messages().empty());
}

// Takes each dialog through a full round: type into each editable field, accept with Enter,
// compare the file, the main window and the dialog opened again.
TEST_F(SettingsDialogs, OkWritesEveryFieldSavesItsFileAndTheMainWindowShowsIt) {
  for (const DialogCase& c : DialogCases()) {
    SCOPED_TRACE(c.name);
    Prepare();
    Start();
    // The bytes of a document that the dialog does not own. Saving a location or the library must
    // not touch a magazine's file, and saving a magazine must not touch the library's.
    const std::string kept = Saved(c.kept);
    const bool closed = WhileModal(c.dialog(), c.open, [&] {
      for (const auto& [edit, text] : c.typed) Type(EditOf(c.dialog(), edit), Shown(text));
      // Enter is the OK button.
      QTest::keyClick(EditOf(c.dialog(), c.typed.back().first), Qt::Key_Return);
    });
    EXPECT_TRUE(closed);
    // The comparison covers the entire file, so a lost entry, a changed order or a wrong encoding
    // of the Japanese names fails here.
    EXPECT_EQ(Saved(c.saved), Data(c.okGolden));
    EXPECT_EQ(Saved(c.kept), kept);
    c.shownAfterOk();
    // Shown again, the dialog shows what the document now holds.
    Texts again;
    // The open callback picks its row again before the click, so the check also shows that the row
    // still leads to the same document after a rename.
    WhileModal(c.dialog(), c.open, [&] { again = EditTexts(c.dialog()); });
    for (const auto& [edit, text] : c.typed) EXPECT_EQ(again[edit], Shown(text)) << edit;
    EXPECT_TRUE(Messages().empty());
  }
}

// The golden file differs from the fixture in its layout alone, which is what makes the test work:
// had OK skipped the write because no field was changed, the file would still equal the fixture
// and the comparison would fail.
TEST_F(SettingsDialogs, OkWithoutAChangeStillRewritesTheFile) {
  for (const DialogCase& c : DialogCases()) {
    SCOPED_TRACE(c.name);
    Prepare();
    Start();
    EXPECT_TRUE(WhileModal(c.dialog(), c.open, [&] { Click(c.dialog(), c.ok); }));
    // The golden file is the document as the tree writes it, every node on its own line.
    EXPECT_NE(Data(c.unchangedGolden), Fixture(c.saved));
    EXPECT_EQ(Saved(c.saved), Data(c.unchangedGolden));
  }
}

// Six runs, three dialogs with two ways out each. The typed values have to vanish from the file,
// from the main window and from the dialog when it is opened again.
TEST_F(SettingsDialogs, CancelAfterChangingEveryFieldLeavesTheFileAndTheWindowAsTheyWere) {
  for (const DialogCase& c : DialogCases()) {
    for (bool escape : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (escape ? " Esc" : " Cancel"));
      Prepare();
      Start();
      MainWindowState before;
      const bool closed = WhileModal(c.dialog(), c.open, [&] {
        // Taken while the dialog is up, because the open callback may first pick a location or
        // magazine. Taken earlier, that pick would count as a change made by the dialog.
        before = MainWindowShows();
        for (const auto& [edit, text] : c.typed) Type(EditOf(c.dialog(), edit), Shown(text));
        if (escape)
          QTest::keyClick(EditOf(c.dialog(), c.typed.front().first), Qt::Key_Escape);
        else
          Click(c.dialog(), c.cancel);
      });
      EXPECT_TRUE(closed);
      EXPECT_EQ(Saved(c.saved), Fixture(c.saved));
      EXPECT_TRUE(MainWindowShows() == before);
      Texts again;
      WhileModal(c.dialog(), c.open, [&] { again = EditTexts(c.dialog()); });
      // Shows that the dialog is filled from the document at each opening and does not keep the
      // texts that were cancelled.
      EXPECT_EQ(again, c.shown);
    }
  }
}

namespace {

// The rows of each dialog, top to bottom: label, edit, edit button, open button.
struct RowSpec {
  const char* label;
  const char* edit;
  // Null where the row has no such button; the same holds for openButton. The layout test skips
  // nulls and adds up the others.
  const char* editButton;
  const char* openButton;
};

struct LayoutCase {
  const char* name;
  std::function<QDialog*()> dialog;
  // The size of the client area, which also bounds where the rows and buttons may lie.
  QSize size;
  const char* group;
  // The rows above the group box; the others lie in it.
  std::size_t topRows;
  std::vector<RowSpec> rows;
  const char* ok;
  const char* cancel;
  // Where Tab goes from the first edit that takes a value, round to it.
  std::vector<const char*> tabs;
};

// In the same order as DialogCases, because the tests take the open callback or the edits of a
// dialog from that table under the same index.
std::vector<LayoutCase> LayoutCases() {
  return {
      {"library",
       [] { return FrmUpdateLibrary; },
       {397, 534},
       "uplib_gb_default",
       5,
       {{"uplib_lb_filename", "EdFileName", nullptr, "uplib_bt_open_file"},
        {"uplib_lb_name", "EdName", nullptr, nullptr},
        {"uplib_lb_description", "EdDescription", nullptr, nullptr},
        {"uplib_lb_magazinedir", "EdMagazineDir", nullptr, nullptr},
        {"uplib_lb_skeltondir", "EdSkeltonDir", nullptr, nullptr},
        {"uplib_lb_dictionary", "EdDictionary", "uplib_bt_edit_dictionary",
         "uplib_bt_open_dictionary"},
        {"uplib_lb_cover", "EdCover", "uplib_bt_edit_cover", "uplib_bt_open_cover"},
        {"uplib_lb_page", "EdPage", "uplib_bt_edit_page", "uplib_bt_open_page"},
        {"uplib_lb_article", "EdArticleDir", nullptr, "uplib_bt_open_articledir"},
        {"uplib_lb_destination", "EdDestinationDir", nullptr, "uplib_bt_open_destinationdir"},
        {"uplib_lb_layoutcss", "EdLayoutCSS", "uplib_bt_edit_layoutcss", "uplib_bt_open_layoutcss"},
        {"uplib_lb_designcss", "EdDesignCSS", "uplib_bt_edit_designcss",
         "uplib_bt_open_designcss"}},
       "uplib_bt_ok",
       "uplib_bt_cancel",
       {"EdDescription", "EdMagazineDir", "EdSkeltonDir", "EdDictionary", "EdCover", "EdPage",
        "EdArticleDir", "EdDestinationDir", "EdLayoutCSS", "EdDesignCSS", "LsSkelton",
        "uplib_bt_ok", "uplib_bt_cancel", "EdFileName", "EdName"}},
      {"location",
       [] { return FrmUpdateLocation; },
       {397, 261},
       "uploc_gb_option",
       1,
       {{"uploc_lb_name", "EdName", nullptr, nullptr},
        {"uploc_lb_dictionary", "EdDictionary", "uploc_bt_edit_dictionary",
         "uploc_bt_open_dictionary"},
        {"uploc_lb_cover", "EdCover", "uploc_bt_edit_cover", "uploc_bt_open_cover"},
        {"uploc_lb_page", "EdPage", "uploc_bt_edit_page", "uploc_bt_open_page"},
        {"uploc_lb_article", "EdArticleDir", nullptr, "uploc_bt_open_articledir"},
        {"uploc_lb_destination", "EdDestinationDir", nullptr, "uploc_bt_open_destinationdir"},
        {"uploc_lb_layoutcss", "EdLayoutCSS", "uploc_bt_edit_layoutcss", "uploc_bt_open_layoutcss"},
        {"uploc_lb_designcss", "EdDesignCSS", "uploc_bt_edit_designcss",
         "uploc_bt_open_designcss"}},
       "uploc_bt_ok",
       "uploc_bt_cancel",
       {"EdDictionary", "EdCover", "EdPage", "EdArticleDir", "EdDestinationDir", "EdLayoutCSS",
        "EdDesignCSS", "uploc_bt_ok", "uploc_bt_cancel", "EdName"}},
      {"magazine",
       [] { return FrmUpdateMagazine; },
       {397, 333},
       "upmag_gb_option",
       4,
       {{"upmag_lb_filename", "EdFileName", nullptr, "upmag_bt_open_file"},
        {"upmag_lb_name", "EdName", nullptr, nullptr},
        {"upmag_lb_article", "EdArticle", nullptr, nullptr},
        {"upmag_lb_destination", "EdDestination", nullptr, nullptr},
        {"upmag_lb_dictionary", "EdDictionary", "upmag_bt_edit_dictionary",
         "upmag_bt_open_dictionary"},
        {"upmag_lb_cover", "EdCover", "upmag_bt_edit_cover", "upmag_bt_open_cover"},
        {"upmag_lb_page", "EdPage", "upmag_bt_edit_page", "upmag_bt_open_page"},
        {"upmag_lb_articledir", "EdDirArticle", nullptr, "upmag_bt_open_article"},
        {"upmag_lb_destinationdir", "EdDirDestination", nullptr, "upmag_bt_open_destination"},
        {"upmag_lb_layoutcss", "EdLayoutCSS", "upmag_bt_edit_layoutcss", "upmag_bt_open_layoutcss"},
        {"upmag_lb_designcss", "EdDesignCSS", "upmag_bt_edit_designcss",
         "upmag_bt_open_designcss"}},
       "upmag_bt_ok",
       "upmag_bt_cancel",
       {"EdArticle", "EdDestination", "EdDictionary", "EdCover", "EdPage", "EdDirArticle",
        "EdDirDestination", "EdLayoutCSS", "EdDesignCSS", "upmag_bt_ok", "upmag_bt_cancel",
        "EdFileName", "EdName"}},
  };
}

// The control's place in the dialog's client area.
QRect InDialog(QWidget* control, QWidget* dialog) {
  // Edits in the group box have positions relative to that box. Mapping them to the dialog gives
  // one coordinate system, without which rows inside and outside the box could not be compared.
  return QRect(control->mapTo(dialog, QPoint(0, 0)), control->size());
}

// Controls of different heights count as one line when the edit's middle lies within the control's
// height. An edit with top 100 and height 20 has its middle at 109, so a label from 103 to 115
// passes, and one that starts at 110 does not.
void ExpectOnOneLine(QWidget* control, const QRect& edit, QWidget* dialog) {
  const QRect place = InDialog(control, dialog);
  EXPECT_TRUE(place.top() <= edit.center().y() && edit.center().y() <= place.bottom())
      << control->objectName().toStdString();
}

}  // namespace

// Checks geometry by relations, such as order, alignment and containment, and fixes only the
// dialog's size in pixels, so a control may move a little within its row without failing the test.
TEST_F(SettingsDialogs, EachIsLaidOutRowByRowWithItsComponentsNamed) {
  const std::vector<DialogCase> opening = DialogCases();
  std::size_t index = 0;
  for (const LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.name);
    QDialog* dialog = c.dialog();
    EXPECT_EQ(dialog->size(), c.size);
    // Equal limits mean that the user cannot resize the dialog, so the positions checked below
    // hold for as long as it is open.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    for (Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                  Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint})
      EXPECT_FALSE(dialog->windowFlags() & button);
    auto* group = Named<QGroupBox>(dialog, c.group);
    const QRect clientArea(QPoint(0, 0), c.size);
    // Starts below any valid position, so that a first row at 0 would pass the comparison too.
    int previousTop = -1;
    // OK and Cancel are counted from the start; the row loop adds each named button. For the
    // library that is 2 + 13 = 15, for the location 2 + 12 = 14, for the magazine 2 + 13 = 15.
    std::size_t buttons = 2;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const RowSpec& row = c.rows[i];
      SCOPED_TRACE(row.edit);
      QLineEdit* edit = EditOf(dialog, row.edit);
      auto* label = Named<QLabel>(dialog, row.label);
      ASSERT_TRUE(edit && label);
      // The rows below the top ones sit in the group box.
      EXPECT_EQ(edit->parentWidget() == group, i >= c.topRows);
      // An edit and its label have to share a parent, so neither may be left outside the group box
      // when the other lies in it. For the library, rows 0 to 4 are outside and rows 5 to 11
      // inside.
      EXPECT_EQ(label->parentWidget(), edit->parentWidget());
      EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(224, 239, 239));
      const QRect place = InDialog(edit, dialog);
      EXPECT_GT(place.top(), previousTop);
      previousTop = place.top();
      EXPECT_TRUE(clientArea.contains(place));
      ExpectOnOneLine(label, place, dialog);
      EXPECT_LE(InDialog(label, dialog).left(), place.left());
      // The right edge reached so far in the row. Each button has to start beyond it, which fixes
      // the order edit, edit button, open button and rules out overlaps.
      int right = place.right();
      for (const char* name : {row.editButton, row.openButton}) {
        if (!name) continue;
        ++buttons;
        auto* button = Named<QPushButton>(dialog, name);
        ASSERT_NE(button, nullptr);
        const QRect at = InDialog(button, dialog);
        ExpectOnOneLine(button, place, dialog);
        EXPECT_GT(at.left(), right) << name;
        EXPECT_TRUE(clientArea.contains(at)) << name;
        right = at.right();
        // The row buttons do not take part in the Tab order, and this is why the lists of Tab
        // stops name none of them.
        EXPECT_FALSE(button->focusPolicy() & Qt::TabFocus) << name;
        // Every button works but the open button of the file's own name, which is no setting.
        const bool fileNameRow = std::string(row.edit) == "EdFileName";
        // Comparing the pointers is enough, since name was copied from one of these two fields of
        // the same row.
        EXPECT_EQ(button->isEnabled(),
                  name == row.editButton || (name == row.openButton && !fileNameRow))
            << name;
      }
    }
    auto* ok = Named<QPushButton>(dialog, c.ok);
    auto* cancel = Named<QPushButton>(dialog, c.cancel);
    ASSERT_TRUE(ok && cancel);
    // The default button is the one that Enter presses from an edit, which the tests of OK rely
    // on.
    EXPECT_TRUE(ok->isDefault());
    EXPECT_GT(InDialog(cancel, dialog).left(), InDialog(ok, dialog).right());
    EXPECT_GT(ok->y(), InDialog(group, dialog).bottom());
    EXPECT_TRUE(clientArea.contains(InDialog(cancel, dialog)));
    // No button but those named.
    EXPECT_EQ(dialog->findChildren<QPushButton*>().size(), static_cast<qsizetype>(buttons));

    std::vector<std::string> tabs;
    // The index advances once for each layout case and so keeps the two tables in step.
    WhileModal(dialog, opening[index++].open, [&] {
      // Presses Tab as many times as there are stops, so the last entry is the edit it started
      // from and a full circle is proved. The library has 15 stops: twelve edits, the skeleton
      // list, OK and Cancel.
      for (std::size_t i = 0; i < c.tabs.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabs.push_back(QApplication::focusWidget()->objectName().toStdString());
      }
    });
    EXPECT_EQ(tabs, std::vector<std::string>(c.tabs.begin(), c.tabs.end()));
  }
  // The library's list of skeletons below its group box: empty, with an empty popup menu.
  EXPECT_EQ(FrmUpdateLibrary->LsSkelton->count(), 0);
  EXPECT_GT(FrmUpdateLibrary->LsSkelton->y(),
            Named<QGroupBox>(FrmUpdateLibrary, "uplib_gb_default")->geometry().bottom());
  EXPECT_LT(FrmUpdateLibrary->LsSkelton->geometry().bottom(),
            Named<QPushButton>(FrmUpdateLibrary, "uplib_bt_ok")->y());
  EXPECT_LT(FrmUpdateLibrary->uplib_lb_skelton->y(), FrmUpdateLibrary->LsSkelton->y());
  EXPECT_EQ(FrmUpdateLibrary->PopLsSkelton->objectName(), "PopLsSkelton");
  EXPECT_TRUE(FrmUpdateLibrary->PopLsSkelton->actions().isEmpty());
}

namespace {

// An edit button pressed in a dialog, and what it hands over: the path that the editor gets (as
// the file system spells it) or that the layout editor loads (as the documents spell it).
struct EditCase {
  const char* name;
  // Done in the main window before the dialog opens.
  std::function<void()> before;
  std::function<QDialog*()> dialog;
  std::function<void()> open;
  std::vector<std::pair<const char*, const char*>> typed;
  const char* button;
  // True when the button leads to the program's own layout editor, a modal window, and false when
  // it starts the external editor script. The two need different ways of catching the path.
  bool layout;
  std::optional<std::string> handed;  // below the library folder; nullopt: nothing happens
};

// The cases fix one rule for the CSS buttons: the folder is the stored destination, even while
// another is typed, and the name is the typed one. A magazine's own destination comes first, then
// the location's, then the library's, so s.css of summer becomes public/s.css under Default but
// tokyo/s.css under Tokyo. A library without a destination leaves the library folder itself. An
// empty edit opens nothing.
std::vector<EditCase> EditCases() {
  auto library = [] { return FrmUpdateLibrary; };
  auto location = [] { return FrmUpdateLocation; };
  auto magazine = [] { return FrmUpdateMagazine; };
  auto openLibrary = [] { QTest::mouseClick(FrmMain->main_bt_edit_library, Qt::LeftButton); };
  auto openLocation = [] { QTest::mouseClick(FrmMain->main_bt_edit_location, Qt::LeftButton); };
  auto openMagazine = [] { QTest::mouseClick(FrmMain->main_bt_edit_magazine, Qt::LeftButton); };
  auto nothing = [] {};
  auto tokyo = [] { PickLocation(1); };
  auto kyoto = [] { PickLocation(2); };
  auto summer = [] { PickMagazine(1); };
  // Both picks are needed: summer has no destination of its own, and only with Tokyo chosen does
  // the location's come before the library's.
  auto summerInTokyo = [] {
    PickMagazine(1);
    PickLocation(1);
  };
  // The library's destination folder stored empty.
  auto noDestination = [] {
    // The empty folder has to be saved through a first visit to the dialog. Typed only in the
    // second visit it would be ignored, as the cases with "typed\" show.
    WhileModal(
        FrmUpdateLibrary, [] { QTest::mouseClick(FrmMain->main_bt_edit_library, Qt::LeftButton); },
        [] {
          Type(FrmUpdateLibrary->Edit("EdDestinationDir"), "");
          Click(FrmUpdateLibrary, "uplib_bt_ok");
        });
  };
  return {
      {"library dictionary",
       nothing,
       library,
       openLibrary,
       {},
       "uplib_bt_edit_dictionary",
       false,
       "dic/dictionary.txt"},
      {"library cover as typed",
       nothing,
       library,
       openLibrary,
       {{"EdCover", "other\\cover.html"}},
       "uplib_bt_edit_cover",
       false,
       "other/cover.html"},
      {"library page emptied",
       nothing,
       library,
       openLibrary,
       {{"EdPage", ""}},
       "uplib_bt_edit_page",
       false,
       std::nullopt},
      {"library layout in the stored destination",
       nothing,
       library,
       openLibrary,
       {{"EdDestinationDir", "typed\\"}},
       "uplib_bt_edit_layoutcss",
       true,
       "public\\layout.css"},
      {"library design in the stored destination",
       nothing,
       library,
       openLibrary,
       {{"EdDestinationDir", "typed\\"}},
       "uplib_bt_edit_designcss",
       false,
       "public/design.css"},
      {"library design without a destination",
       noDestination,
       library,
       openLibrary,
       {},
       "uplib_bt_edit_designcss",
       false,
       "design.css"},
      {"location dictionary",
       tokyo,
       location,
       openLocation,
       {{"EdDictionary", "tokyo\\dic.txt"}},
       "uploc_bt_edit_dictionary",
       false,
       "tokyo/dic.txt"},
      {"location design in its destination",
       tokyo,
       location,
       openLocation,
       {{"EdDestinationDir", "typed\\"}},
       "uploc_bt_edit_designcss",
       false,
       "tokyo/tokyo.css"},
      {"location layout in the library's destination",
       kyoto,
       location,
       openLocation,
       {{"EdLayoutCSS", "k.css"}},
       "uploc_bt_edit_layoutcss",
       true,
       "public\\k.css"},
      {"location cover empty",
       tokyo,
       location,
       openLocation,
       {{"EdCover", ""}},
       "uploc_bt_edit_cover",
       false,
       std::nullopt},
      {"magazine page",
       nothing,
       magazine,
       openMagazine,
       {},
       "upmag_bt_edit_page",
       false,
       "spring/page.html"},
      {"magazine layout in its destination",
       nothing,
       magazine,
       openMagazine,
       {{"EdDirDestination", "typed\\"}},
       "upmag_bt_edit_layoutcss",
       true,
       "spring\\spring_layout.css"},
      {"magazine design in the library's destination",
       summer,
       magazine,
       openMagazine,
       {{"EdDesignCSS", "s.css"}},
       "upmag_bt_edit_designcss",
       false,
       "public/s.css"},
      {"magazine design in the location's destination",
       summerInTokyo,
       magazine,
       openMagazine,
       {{"EdDesignCSS", "s.css"}},
       "upmag_bt_edit_designcss",
       false,
       "tokyo/s.css"},
      {"magazine layout inherited",
       summer,
       magazine,
       openMagazine,
       {},
       "upmag_bt_edit_layoutcss",
       true,
       std::nullopt},
  };
}

}  // namespace

TEST_F(SettingsDialogs, EditButtonsOpenTheLibraryFolderTheStoredDestinationAndTheTypedName) {
  for (const EditCase& c : EditCases()) {
    SCOPED_TRACE(c.name);
    Prepare();
    // Every file exists, so that the editor is not asked to create one.
    if (c.handed) {
      // The layout cases spell the path as the documents do, so public\layout.css is turned into
      // public/layout.css to create a real file in a subfolder.
      std::string relative = *c.handed;
      std::replace(relative.begin(), relative.end(), '\\', '/');
      folder.dir.Write("lib/" + relative, "");
    }
    Start();
    c.before();
    // Drops what the start and the preparing step reported, so that the check at the end sees the
    // button's own messages.
    folder.ui.shown.clear();
    // The same text that Edited returns when no editor ran, so one comparison serves both kinds of
    // button and the cases where nothing is to happen.
    std::string handed = "<nothing>";
    std::vector<std::string> opened;
    WhileModal(c.dialog(), c.open, [&] {
      for (const auto& [edit, text] : c.typed) Type(EditOf(c.dialog(), edit), Shown(text));
      auto press = [&] { Click(c.dialog(), c.button); };
      if (!c.layout) {
        // The second argument chooses between waiting for the record and a short fixed pause, so
        // only the cases that expect nothing pay for the full pause.
        handed = Edited(press, c.handed.has_value());
        return;
      }
      if (!c.handed) {
        // With no path expected, an editor window that did open would be closed and listed here,
        // and the test would fail instead of waiting for it.
        opened = ModalsDuring(press);
        return;
      }
      // The layout editor opens as a second modal window over the settings dialog, so this call is
      // nested in the outer one; Esc returns to the settings dialog.
      WhileModal(FrmEditLayout, press, [&] {
        handed = FrmEditLayout->LayoutFile;
        QTest::keyClick(FrmEditLayout, Qt::Key_Escape);
      });
    });
    EXPECT_EQ(handed, c.handed ? Lib() + *c.handed : "<nothing>");
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(Messages().empty());
  }
}

namespace {

// A std::string and not a literal, so that + can join it to the location names.
const std::string kCreating = "creating ";

void ClickNewLocation() { QTest::mouseClick(FrmMain->main_bt_new_location, Qt::LeftButton); }
void ClickEditLocation() { QTest::mouseClick(FrmMain->main_bt_edit_location, Qt::LeftButton); }
void DoubleClickLocationBox() {
  QTest::mouseDClick(FrmMain->CbLocation->lineEdit(), Qt::LeftButton);
}

}  // namespace

// Covers both the proposed name and what becomes of a location whose dialog is cancelled: it
// exists in the program but is written only by a later save of the library.
TEST_F(SettingsDialogs, NewLocationProposesANewNameWhileTheBoxShowsAListedOne) {
  const std::string original = Saved("library.plb");
  // With a listed location in the box, a new name; pressed again, another one.
  PickLocation(1);
  // The second pass starts with NewLocation listed and shown in the box. The proposal therefore
  // has to avoid a name in use and becomes NewLocation2.
  for (const char* name : {"NewLocation", "NewLocation2"}) {
    SCOPED_TRACE(name);
    folder.ui.shown.clear();
    // One answer for the one question of this pass: true confirms that the location is to be
    // created.
    folder.ui.answers = {true};
    Texts seen;
    WhileModal(FrmUpdateLocation, ClickNewLocation, [&] {
      seen = EditTexts(FrmUpdateLocation);
      Click(FrmUpdateLocation, "uploc_bt_cancel");
    });
    // A new location starts with its name and seven empty settings. The map has to hold the empty
    // ones as well, since it is compared as a whole.
    Texts empty = {{"EdName", name}};
    for (const char* edit : {"EdDictionary", "EdCover", "EdPage", "EdArticleDir",
                             "EdDestinationDir", "EdLayoutCSS", "EdDesignCSS"})
      empty[edit] = "";
    EXPECT_EQ(seen, empty);
    // The question has to come before the message: the creation is announced only after it has
    // been confirmed.
    ASSERT_EQ(folder.ui.shown.size(), 2u);
    EXPECT_EQ(folder.ui.shown[0].kind, "okcancel");
    EXPECT_EQ(folder.ui.shown[0].caption, "new location");
    EXPECT_EQ(folder.ui.shown[0].text, "create " + std::string(name) + "?");
    EXPECT_EQ(folder.ui.shown[1].kind, "message");
    EXPECT_EQ(folder.ui.shown[1].text, kCreating + name);
    // Cancelled, the new location stays listed and current.
    EXPECT_EQ(Locations().back(), name);
    // The new location is appended, so the last row is the current one.
    EXPECT_EQ(FrmMain->CbLocation->currentIndex(), FrmMain->CbLocation->count() - 1);
    EXPECT_EQ(FrmMain->CurrentLocation->Name, name);
    EXPECT_EQ(Cell(5, 6), name);
    EXPECT_TRUE(FrmMain->main_bt_edit_location->isEnabled());
  }
  EXPECT_EQ(Locations(),
            (std::vector<std::string>{"Default", "Tokyo", "Kyoto", "NewLocation", "NewLocation2"}));
  // Creating both locations and cancelling their dialogs has not written the file, although the
  // list already shows them.
  EXPECT_EQ(Saved("library.plb"), original);
  // The next save of the library writes the new locations.
  EXPECT_TRUE(WhileModal(
      FrmUpdateLibrary, [] { QTest::mouseClick(FrmMain->main_bt_edit_library, Qt::LeftButton); },
      [] { Click(FrmUpdateLibrary, "uplib_bt_ok"); }));
  EXPECT_EQ(Saved("library.plb"), Data("settings_location_new.plb"));
}

TEST_F(SettingsDialogs, NewLocationProposesANameTypedIntoTheBox) {
  // Cancelling the question changes nothing.
  TypeLocation("Nara");
  // False answers the question with Cancel; the dialog must then not open, which the empty list of
  // modal windows proves.
  folder.ui.answers = {false};
  EXPECT_TRUE(ModalsDuring(ClickNewLocation).empty());
  ASSERT_EQ(folder.ui.shown.size(), 1u);
  EXPECT_EQ(folder.ui.shown.front().text, "create Nara?");
  EXPECT_EQ(Locations(), (std::vector<std::string>{"Default", "Tokyo", "Kyoto"}));

  // No puts the box back to the location chosen before.
  EXPECT_EQ(FrmMain->CbLocation->currentText(), "Default");
  EXPECT_EQ(FrmMain->CurrentLocation->Name, "Default");

  // Accepted, the typed name is created, filled in the dialog and saved with the library.
  TypeLocation("Nara");
  folder.ui.shown.clear();
  folder.ui.answers = {true};
  EXPECT_TRUE(WhileModal(FrmUpdateLocation, ClickNewLocation, [] {
    EXPECT_EQ(FrmUpdateLocation->Edit("EdName")->text(), "Nara");
    EXPECT_EQ(FrmUpdateLocation->Edit("EdCover")->text(), "");
    Type(FrmUpdateLocation->Edit("EdCover"), "nara\\cover.html");
    QTest::keyClick(FrmUpdateLocation->Edit("EdCover"), Qt::Key_Return);
  }));
  EXPECT_EQ(Messages(), std::vector<std::string>{kCreating + "Nara"});
  EXPECT_EQ(Locations(), (std::vector<std::string>{"Default", "Tokyo", "Kyoto", "Nara"}));
  // Row 3 follows Default, Tokyo and Kyoto, so the confirmed name is appended and chosen.
  EXPECT_EQ(FrmMain->CbLocation->currentIndex(), 3);
  EXPECT_EQ(Cell(5, 6), "Nara");
  EXPECT_EQ(Cell(5, 2), "nara\\cover.html");
  const std::string saved = Saved("library.plb");
  // The file gets the location's own line and, below its name, the cover typed in the dialog.
  EXPECT_NE(saved.find("Location=Nara\r\n"), std::string::npos);
  EXPECT_NE(saved.find("Location.Nara.File.Cover=nara\\cover.html\r\n"), std::string::npos);
}

TEST_F(SettingsDialogs, EditLocationOffersToCreateATypedNameThatIsNotListed) {
  PickLocation(2);
  TypeLocation("Nara");
  // Pressing the button, which takes the focus, makes the typed name current first.
  folder.ui.answers = {false};
  EXPECT_TRUE(ModalsDuring(ClickEditLocation).empty());
  ASSERT_EQ(folder.ui.shown.size(), 1u);
  EXPECT_EQ(folder.ui.shown[0].kind, "okcancel");
  EXPECT_EQ(folder.ui.shown[0].caption, "new location");
  EXPECT_EQ(folder.ui.shown[0].text, "no Nara, create?");
  EXPECT_EQ(Locations(), (std::vector<std::string>{"Default", "Tokyo", "Kyoto"}));
  // Cancel puts the box back to the location chosen before.
  EXPECT_EQ(FrmMain->CbLocation->currentText(), "Kyoto");
  EXPECT_EQ(FrmMain->CurrentLocation->Name, "Kyoto");

  // A double click on the box asks the same; OK creates the location and opens the dialog.
  TypeLocation("Nara");
  folder.ui.shown.clear();
  folder.ui.answers = {true};
  Texts seen;
  EXPECT_TRUE(WhileModal(FrmUpdateLocation, DoubleClickLocationBox, [&] {
    seen = EditTexts(FrmUpdateLocation);
    QTest::keyClick(FrmUpdateLocation->Edit("EdName"), Qt::Key_Escape);
  }));
  EXPECT_EQ(seen["EdName"], "Nara");
  EXPECT_EQ(seen["EdCover"], "");
  EXPECT_EQ(folder.ui.shown[0].text, "no Nara, create?");
  EXPECT_EQ(folder.ui.shown[1].text, kCreating + "Nara");
  EXPECT_EQ(Locations(), (std::vector<std::string>{"Default", "Tokyo", "Kyoto", "Nara"}));
  EXPECT_EQ(FrmMain->CbLocation->currentIndex(), 3);

  // A listed name, typed in other letter case, edits that location as it is spelled there.
  TypeLocation("kyoto");
  // Cleared so that the check after the dialog proves that a listed name raises no question,
  // whatever its letter case.
  folder.ui.shown.clear();
  EXPECT_TRUE(WhileModal(FrmUpdateLocation, DoubleClickLocationBox, [&] {
    EXPECT_EQ(FrmUpdateLocation->Edit("EdName")->text(), "Kyoto");
    EXPECT_EQ(FrmUpdateLocation->Edit("EdPage")->text(), "kyoto\\page.html");
    Click(FrmUpdateLocation, "uploc_bt_cancel");
  }));
  EXPECT_TRUE(folder.ui.shown.empty());
  EXPECT_EQ(FrmMain->CurrentLocation->Name, "Kyoto");
  // The typed kyoto has led to the existing row 2 and has not added a fourth location.
  EXPECT_EQ(FrmMain->CbLocation->currentIndex(), 2);
}

TEST_F(SettingsDialogs, TheBuiltInLocationIsNeverEdited) {
  EXPECT_FALSE(FrmMain->main_bt_edit_location->isEnabled());
  auto modals = ModalsDuring(DoubleClickLocationBox);
  EXPECT_TRUE(modals.empty());
  // Typed in other letter case, it is still the built-in location.
  TypeLocation("DEFAULT");
  // Moves the focus out of the box, which makes the program take up the typed DEFAULT before the
  // button's state is checked.
  FrmMain->main_bt_execute_library->setFocus();
  EXPECT_FALSE(FrmMain->main_bt_edit_location->isEnabled());
  EXPECT_TRUE(ModalsDuring(DoubleClickLocationBox).empty());
  EXPECT_TRUE(folder.ui.shown.empty());
}

TEST_F(SettingsDialogs, ALocationNameWithAPointEmptyBuiltInOrTakenIsRefusedAndTheDialogStays) {
  const std::string original = Saved("library.plb");
  PickLocation(1);
  // The name typed and the one message expected for it. A name taken by another location is
  // reported as listed, so KYOTO gives "Kyoto is taken", while a built-in one is quoted as typed.
  struct Refusal {
    const char* name;
    std::string message;
  } refusals[] = {
      {"a.b", "no period"},
      {"x=y", "no equals"},
      {"=", "no equals"},
      // A line break is refused as in every field of the settings dialogs.
      {"a\nb", "uploc_lb_name: line break"},
      {"a\rb", "uploc_lb_name: line break"},
      // So is a character that the code page cannot hold.
      {"Café☃", "uploc_lb_name: not in CP932"},
      {"", "no name"},
      {"Default", "Default is built in"},
      {"dEFAULT", "dEFAULT is built in"},
      {"kyoto", "Kyoto is taken"},
      {"KYOTO", "Kyoto is taken"},
  };
  std::vector<std::string> open;
  EXPECT_TRUE(WhileModal(FrmUpdateLocation, ClickEditLocation, [&] {
    // A valid change beside the refused name. The unchanged file afterwards shows that a refusal
    // holds back the other fields too.
    Type(FrmUpdateLocation->Edit("EdCover"), "changed.html");
    for (const Refusal& r : refusals) {
      // Each name has to raise a message of its own, so the record is emptied before each attempt.
      folder.ui.shown.clear();
      Type(FrmUpdateLocation->Edit("EdName"), r.name);
      Click(FrmUpdateLocation, "uploc_bt_ok");
      EXPECT_EQ(Messages(), std::vector<std::string>{r.message}) << r.name;
      // Collects the names after which the dialog was still up. The count has to reach all eleven,
      // so a single refusal that closed the dialog is noticed.
      if (FrmUpdateLocation->isVisible()) open.push_back(r.name);
    }
    Click(FrmUpdateLocation, "uploc_bt_cancel");
  }));
  EXPECT_EQ(open.size(), std::size(refusals));
  EXPECT_EQ(Saved("library.plb"), original);
  EXPECT_EQ(FrmMain->CurrentLocation->Name, "Tokyo");
  EXPECT_EQ(Locations(), (std::vector<std::string>{"Default", "Tokyo", "Kyoto"}));
  // Started again without Prepare, the program reads the file left behind by the refusals and has
  // to find the same locations.
  Start();
  EXPECT_EQ(Locations(), (std::vector<std::string>{"Default", "Tokyo", "Kyoto"}));
  PickLocation(1);

  // Its own name in other letter case is no other location's.
  folder.ui.shown.clear();
  EXPECT_TRUE(WhileModal(FrmUpdateLocation, ClickEditLocation, [] {
    Type(FrmUpdateLocation->Edit("EdName"), "TOKYO");
    Click(FrmUpdateLocation, "uploc_bt_ok");
  }));
  EXPECT_TRUE(Messages().empty());
  // The row is respelled in place, and the saved settings move to the new spelling with it, as the
  // Location.TOKYO entry checked next shows.
  EXPECT_EQ(Locations(), (std::vector<std::string>{"Default", "TOKYO", "Kyoto"}));
  EXPECT_NE(Saved("library.plb").find("Location.TOKYO.Dir.Destination=tokyo\\\r\n"),
            std::string::npos);
}

namespace {

// The library dialog's OK: a save of everything the library holds.
void SaveLibrary() {
  EXPECT_TRUE(WhileModal(
      FrmUpdateLibrary, [] { QTest::mouseClick(FrmMain->main_bt_edit_library, Qt::LeftButton); },
      [] { Click(FrmUpdateLibrary, "uplib_bt_ok"); }));
}

}  // namespace

// The dialog refuses such names when OK is pressed. This covers the way around it, the name typed
// into the main window's box, where a location would be created before the dialog is even seen.
TEST_F(SettingsDialogs, NewLocationRefusesANameThatCannotBeALocationBeforeCreatingIt) {
  const struct {
    const char* typed;
    const char* message;
  } refusals[] = {
      {"", "no name"},
      {"a.b", "no period"},
      {"x=y", "no equals"},
      {"a\nb", "no line break"},
      {"a\rb", "no line break"},
      // Neither character is in the code page: asked about, it would be created as "Caf??".
      {"Café☃", "name not in CP932"},
  };
  // Tokyo and not the first row, so that going back to the location chosen before can be told from
  // falling back to Default.
  PickLocation(1);
  // Both commands meet the same typed names, because either of them can create a location.
  for (const auto& command : {ClickNewLocation, ClickEditLocation}) {
    for (const auto& r : refusals) {
      SCOPED_TRACE(r.typed);
      // Nothing typed is the built-in location for the edit command, which does not ask then.
      if (command == ClickEditLocation && !*r.typed) continue;
      Type(FrmMain->CbLocation->lineEdit(), Shown(r.typed));
      folder.ui.shown.clear();
      EXPECT_TRUE(ModalsDuring(command).empty());
      // Said before any question, and the box shows the location chosen before.
      EXPECT_EQ(folder.ui.shown.size(), 1u);
      EXPECT_EQ(Messages(), std::vector<std::string>{r.message});
      EXPECT_EQ(FrmMain->CbLocation->currentText(), "Tokyo");
      EXPECT_EQ(FrmMain->CurrentLocation->Name, "Tokyo");
    }
  }
  EXPECT_EQ(Locations(), (std::vector<std::string>{"Default", "Tokyo", "Kyoto"}));
  // A save of the whole library has to give the same file as one without any change, so a refused
  // name leaves no trace in the document held in memory either.
  SaveLibrary();
  EXPECT_EQ(Saved("library.plb"), Data("settings_library_unchanged.plb"));
  Start();
  EXPECT_EQ(Locations(), (std::vector<std::string>{"Default", "Tokyo", "Kyoto"}));
}

// A stray key in the box and a move elsewhere: the name is asked about, and only a confirmed one
// is current, handed to the engine, saved and listed again after reopening.
TEST_F(SettingsDialogs, ALocationTypedIntoTheBoxIsUsedAndSavedOnlyOnceConfirmed) {
  auto tab = [] { QTest::keyClick(FrmMain->CbLocation->lineEdit(), Qt::Key_Tab); };
  auto clickList = [] { PickMagazine(0); };
  // Each case gives the text typed, the way the box is left, the scripted answers, the texts
  // expected in order and the location that ends up current. The refused names have no scripted
  // answer, since they are to be reported without a question.
  const struct {
    const char* name;
    const char* typed;
    std::function<void()> leave;
    std::deque<bool> answers;
    std::vector<std::string> shown;
    const char* current;
  } cases[] = {
      {"Tab, then No", "Defaultx", tab, {false}, {"no Defaultx, create?"}, "Default"},
      {"a click on the list, then No",
       "Defaultx",
       clickList,
       {false},
       {"no Defaultx, create?"},
       "Default"},
      {"Tab, then OK",
       "Defaultx",
       tab,
       {true},
       {"no Defaultx, create?", kCreating + "Defaultx"},
       "Defaultx"},
      {"a period", "a.b", tab, {}, {"no period"}, "Default"},
      {"an equals sign", "x=y", clickList, {}, {"no equals"}, "Default"},
      {"a line break", "a\nb", tab, {}, {"no line break"}, "Default"},
      {"characters outside the code page", "Café☃", tab, {}, {"name not in CP932"}, "Default"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare();
    Start();
    Type(FrmMain->CbLocation->lineEdit(), Shown(c.typed));
    // Set before the box is left, because leaving it is what asks.
    folder.ui.answers = c.answers;
    c.leave();
    std::vector<std::string> shown;
    for (const auto& s : folder.ui.shown) shown.push_back(s.text);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(FrmMain->CbLocation->currentText().toStdString(), c.current);
    EXPECT_EQ(FrmMain->CurrentLocation->Name, c.current);
    EXPECT_EQ(Cell(5, 6), c.current);
    // The job is what an engine run is given, so the name has to be right there and not only in
    // the widgets.
    EXPECT_EQ(FrmMain->Library->GetMagazine(0)->Job().location, c.current);
    SaveLibrary();
    std::vector<std::string> listed = {"Default", "Tokyo", "Kyoto"};
    // The pointers are turned into a string to compare their characters; a comparison of the two
    // const char* values would compare addresses.
    if (std::string(c.current) == "Default") {
      EXPECT_EQ(Saved("library.plb"), Data("settings_library_unchanged.plb"));
    } else {
      // The text searched for spans Kyoto's entries, the new line and the magazine entry after it,
      // so it fixes the place of the new location as well as its presence.
      EXPECT_NE(Saved("library.plb")
                    .find("Location=Kyoto\r\nLocation.Kyoto=File\r\n"
                          "Location.Kyoto.File=Page\r\n"
                          "Location.Kyoto.File.Page=kyoto\\page.html\r\n"
                          "Location=Defaultx\r\nFile=Magazine\r\n"),
                std::string::npos);
      listed.push_back(c.current);
    }
    // Read again from the file, a confirmed name is listed behind the others and a declined one is
    // absent.
    Start();
    EXPECT_EQ(Locations(), listed);
  }
}

// Summer and autumn both show Season, so an update that looked for entries by their text would hit
// summer's row 1 instead of autumn's row 2, or both.
TEST_F(SettingsDialogs, RenamingAMagazineRenamesItsOwnEntriesOnly) {
  const std::string summer = Saved("magazine/summer.pmg");
  // Autumn shows the name that summer shows as well.
  PickMagazine(2);
  EXPECT_TRUE(WhileModal(
      FrmUpdateMagazine, [] { QTest::mouseClick(FrmMain->main_bt_edit_magazine, Qt::LeftButton); },
      [] {
        EXPECT_EQ(FrmUpdateMagazine->Edit("EdFileName")->text(), "autumn.pmg");
        Type(FrmUpdateMagazine->Edit("EdName"), "Fall");
        Click(FrmUpdateMagazine, "upmag_bt_ok");
      }));
  EXPECT_EQ(Magazines(), (std::vector<std::string>{"Spring", "Season", "Fall", "winter.pmg"}));
  EXPECT_EQ(FrmMain->EdMagazine->text(), "Fall");
  // The twin's file has to keep its bytes, which shows that the save went to the chosen magazine
  // and not to one of the same name.
  EXPECT_EQ(Saved("magazine/summer.pmg"), summer);
  EXPECT_NE(Saved("magazine/autumn.pmg").find("Name=Fall\r\n"), std::string::npos);

  // Without a name the list shows the file name, also after OK; the popup menu opens the dialog.
  PickMagazine(3);
  EXPECT_TRUE(WhileModal(
      FrmUpdateMagazine, [] { FrmMain->main_pop_edit->trigger(); },
      [] {
        EXPECT_EQ(FrmUpdateMagazine->Edit("EdName")->text(), "");
        Click(FrmUpdateMagazine, "upmag_bt_ok");
      }));
  EXPECT_EQ(Magazines().back(), "winter.pmg");
  EXPECT_EQ(FrmMain->EdMagazine->text(), "winter.pmg");
}

TEST_F(SettingsDialogs, ATextThatTheCodePageCannotHoldIsRefusedAndAnUntouchedOneKeepsItsBytes) {
  // A description whose bytes the code page cannot show, and a name longer than an edit shows.
  const std::string odd = "\x80\x81\xfc";
  // Three thousand characters are within what an edit accepts, so the name stays editable and is
  // kept whole although nobody types in it.
  const std::string longName(3000, 'n');
  std::string library = Fixture("library.plb");
  // 12 is the length of "Town library" and 27 on the next line that of the description. If the
  // fixture no longer held a text, find would give npos and replace would throw, so the test
  // cannot run on an unprepared file unnoticed.
  library.replace(library.find("Town library"), 12, longName);
  library.replace(library.find("Four magazines in two towns"), 27, odd);
  folder.dir.Write("lib/library.plb", library);
  Start();
  EXPECT_TRUE(WhileModal(
      FrmUpdateLibrary, [] { QTest::mouseClick(FrmMain->main_bt_edit_library, Qt::LeftButton); },
      [&] {
        // A Korean syllable, which CP932 has no code for.
        Type(FrmUpdateLibrary->Edit("EdSkeltonDir"), Shown("한\\"));
        Click(FrmUpdateLibrary, "uplib_bt_ok");
        EXPECT_EQ(Messages(), std::vector<std::string>{"uplib_lb_skeltondir: not in CP932"});
        EXPECT_TRUE(FrmUpdateLibrary->isVisible());
        // The focus goes to the refused edit, so the user can correct it at once.
        EXPECT_EQ(QApplication::focusWidget(), FrmUpdateLibrary->Edit("EdSkeltonDir"));
        // Nor is a path made of it.
        Type(FrmUpdateLibrary->Edit("EdCover"), Shown("한.html"));
        // Edited is told to expect nothing: the button has to report the text, which the second
        // message shows, and must not start the editor with a damaged path.
        EXPECT_EQ(Edited([] { Click(FrmUpdateLibrary, "uplib_bt_edit_cover"); }, false),
                  "<nothing>");
        EXPECT_EQ(Messages().size(), 2u);
        // Both edits get texts that the code page holds; otherwise the OK below would be refused
        // as well.
        for (const char* edit : {"EdSkeltonDir", "EdCover"})
          Type(FrmUpdateLibrary->Edit(edit), "x\\");
        Click(FrmUpdateLibrary, "uplib_bt_ok");
      }));
  // Neither value was typed into, so both have to come back byte for byte. Writing what the edit
  // displays would not do for the description, whose bytes cannot all be shown.
  const std::string start = "Name=" + longName + "\r\nDescription=" + odd + "\r\n";
  EXPECT_TRUE(Saved("library.plb").starts_with(start));
  // Still the two refusals from before: the untouched odd bytes are no reason for a third message.
  EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(SettingsDialogs, AFailedSaveIsReportedAndKeepsTheDialogWithWhatWasTyped) {
  PickMagazine(3);
  EXPECT_TRUE(WhileModal(
      FrmUpdateMagazine, [] { QTest::mouseClick(FrmMain->main_bt_edit_magazine, Qt::LeftButton); },
      [&] {
        Type(FrmUpdateMagazine->Edit("EdName"), "Winter");
        // Blocked only once the dialog is up, so the document has been read normally and it is the
        // save that fails.
        BlockMagazineFolder();
        Click(FrmUpdateMagazine, "upmag_bt_ok");
        EXPECT_EQ(Messages().size(), 1u);
        EXPECT_TRUE(FrmUpdateMagazine->isVisible());
        // The typed name is still in the edit, so once the folder is back a second OK can save it
        // without typing it again.
        EXPECT_EQ(FrmUpdateMagazine->Edit("EdName")->text(), "Winter");
        UnblockMagazineFolder();
        Click(FrmUpdateMagazine, "upmag_bt_ok");
      }));
  EXPECT_NE(Saved("magazine/winter.pmg").find("Name=Winter\r\n"), std::string::npos);
  EXPECT_EQ(FrmMain->EdMagazine->text(), "Winter");
}

TEST_F(SettingsDialogs, WithoutALibraryOrAMagazineTheCommandsAreDisabledAndOpenNothing) {
  Start(false);
  for (QPushButton* button : {FrmMain->main_bt_edit_library, FrmMain->main_bt_new_location,
                              FrmMain->main_bt_edit_location, FrmMain->main_bt_edit_magazine})
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
  // Tries the two ways that do not go through a button: the double click on the location box and
  // the popup menu's command.
  EXPECT_TRUE(ModalsDuring([] {
                DoubleClickLocationBox();
                FrmMain->main_pop_edit->trigger();
              }).empty());
  EXPECT_TRUE(folder.ui.shown.empty());

  // A library without magazines: its settings and locations, but no magazine's.
  folder.dir.Write("lib/library.plb", "Name=Empty\r\nLocation=Tokyo\r\n");
  Start();
  // An open library is enough for its own settings and for new locations; the magazine's command
  // also needs a magazine to be chosen.
  EXPECT_TRUE(FrmMain->main_bt_edit_library->isEnabled());
  EXPECT_TRUE(FrmMain->main_bt_new_location->isEnabled());
  EXPECT_FALSE(FrmMain->main_bt_edit_magazine->isEnabled());
  EXPECT_TRUE(ModalsDuring([] { FrmMain->main_pop_edit->trigger(); }).empty());
  EXPECT_TRUE(WhileModal(
      FrmUpdateLibrary, [] { QTest::mouseClick(FrmMain->main_bt_edit_library, Qt::LeftButton); },
      [] { Click(FrmUpdateLibrary, "uplib_bt_ok"); }));
  EXPECT_EQ(FrmMain->EdMagazine->text(), "");
}

TEST_F(SettingsDialogs, AMagazineWhoseFileCouldNotBeReadIsNotEdited) {
  // A folder under the file's name makes reading fail for any user, whereas a file without read
  // permission could still be read by root.
  fs::remove(Lib() + "magazine/winter.pmg");
  fs::create_directory(Lib() + "magazine/winter.pmg");
  Start();
  // The start itself reports the file that it left out; the click on the edit button then has to
  // add the second message in place of a dialog.
  ASSERT_EQ(Messages().size(), 1u);
  PickMagazine(3);
  ASSERT_EQ(Magazines().back(), "winter.pmg (unreadable)");
  EXPECT_TRUE(ModalsDuring([] {
                QTest::mouseClick(FrmMain->main_bt_edit_magazine, Qt::LeftButton);
              }).empty());
  ASSERT_EQ(Messages().size(), 2u);
  // A find that may match only at position 0 tests the beginning, which leaves the path behind it
  // open.
  EXPECT_EQ(Messages().back().rfind("left out ", 0), 0u) << Messages().back();
}

// Gives each key a caption made of its own name and then looks for it in the component of that
// name. A key that matches no component, or a component that ignores its caption, is reported by
// name.
TEST_F(SettingsDialogs, EveryCaptionKeyNamesAComponentThatTakesItsCaption) {
  std::string captions;
  std::vector<const std::vector<const char*>*> windows;
  for (const auto& window : kCaptionKeys) {
    // The first entry of each list is the window's name and the others are its components, so this
    // keeps the three settings dialogs.
    if (std::string(window.front()).rfind("FrmUpdate", 0) != 0) continue;
    // The address stays valid because the loop variable refers to the element of kCaptionKeys and
    // is not a copy.
    windows.push_back(&window);
    // The key uplib_bt_ok, for example, gets the line "uplib_bt_ok=T uplib_bt_ok".
    for (const char* key : window) captions += std::string(key) + "=T " + key + "\r\n";
  }
  // Guards against a test that passes because no window matched the prefix.
  ASSERT_EQ(windows.size(), 3u);
  folder.WriteLanguage(captions);
  Start();
  TranslateWaitingWindows();
  for (const std::vector<const char*>* keys : windows) {
    QDialog* dialog = nullptr;
    // Hidden windows are among the top-level widgets too, so the dialogs are found without being
    // opened.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == keys->front()) dialog = qobject_cast<QDialog*>(window);
    ASSERT_NE(dialog, nullptr) << keys->front();
    EXPECT_EQ(dialog->windowTitle(), QString("T ") + keys->front());
    // Starts at 1, since entry 0 is the window itself and its title has been checked above.
    for (std::size_t i = 1; i < keys->size(); ++i) {
      const QString name = QString::fromLatin1((*keys)[i]);
      // Stays empty when no label, button or group box has the name, so a key without a component
      // fails the comparison below.
      QString caption;
      if (auto* label = dialog->findChild<QLabel*>(name))
        caption = label->text();
      else if (auto* button = dialog->findChild<QPushButton*>(name))
        caption = button->text();
      else if (auto* group = dialog->findChild<QGroupBox*>(name))
        caption = group->title();
      EXPECT_EQ(caption, "T " + name);
    }
  }
}

// The user keeps another program's change to the file: the document is read again, and only its
// own entry follows the name the file holds, also when another entry shows the name it had.
TEST_F(SettingsDialogs, AMagazineReadAgainAfterOkRenamesItsOwnEntry) {
  PickMagazine(2);
  // No to the question whether to overwrite the other program's change.
  folder.ui.answers = {false};
  EXPECT_TRUE(WhileModal(
      FrmUpdateMagazine, [] { QTest::mouseClick(FrmMain->main_bt_edit_magazine, Qt::LeftButton); },
      [&] {
        Type(FrmUpdateMagazine->Edit("EdName"), "Spring");
        // Written while the dialog is open, so the file has changed by the time OK saves.
        folder.dir.Write("lib/magazine/autumn.pmg", "Name=Herbst\r\n");
        Click(FrmUpdateMagazine, "upmag_bt_ok");
      }));
  EXPECT_EQ(folder.ui.shown.front().kind, "yesno");
  EXPECT_EQ(Saved("magazine/autumn.pmg"), "Name=Herbst\r\n");
  // Traced by row: autumn was Season, was typed as Spring and is read again as Herbst. Row 2 has
  // to end as Herbst, while row 0, the real Spring, keeps its name.
  EXPECT_EQ(Magazines(), (std::vector<std::string>{"Spring", "Season", "Herbst", "winter.pmg"}));
  EXPECT_EQ(FrmMain->EdMagazine->text(), "Herbst");
}

namespace {

// The fields whose values these tests paste into: every editable one but the location's name,
// which has rules of its own.
std::vector<const char*> ValueFields(const DialogCase& c) {
  // The pointers refer to string literals, so they outlive the case they are taken from.
  std::vector<const char*> fields;
  for (const auto& [edit, text] : c.typed)
    if (std::string(c.name) != "location" || std::string(edit) != "EdName") fields.push_back(edit);
  return fields;
}

// The label of each edit of the dialog, as the test language leaves it: its key.
std::map<std::string, std::string> Labels(const LayoutCase& layout) {
  // Links an edit to the name used in messages about it, for example EdCover of the library to
  // uplib_lb_cover.
  std::map<std::string, std::string> labels;
  for (const RowSpec& row : layout.rows) labels[row.edit] = row.label;
  return labels;
}

}  // namespace

TEST_F(SettingsDialogs, ALineBreakOrAnOverlongTextIsRefusedInEveryFieldAndNothingLeaks) {
  // The first text would add a magazine and a location to the library if its lines were written as
  // they are, which the lists read again at the end would show. The messages hold %1 where the
  // field's label goes.
  const struct {
    QString text;
    const char* message;
  } refusals[] = {
      {"AAA\nFile.Magazine=evil.pmg\nLocation=Evil", "%1: line break"},
      {"A\rB", "%1: line break"},
      {"A\r\nB", "%1: line break"},
      // The edit takes one character more than a value may have, and no more.
      {QString(40000, QLatin1Char('x')), "%1: over 32767"},
  };
  const std::vector<LayoutCase> layouts = LayoutCases();
  const std::vector<DialogCase> cases = DialogCases();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const DialogCase& c = cases[i];
    SCOPED_TRACE(c.name);
    Prepare();
    Start();
    const std::vector<std::string> magazines = Magazines();
    const std::vector<std::string> locations = Locations();
    const std::map<std::string, std::string> labels = Labels(layouts[i]);
    EXPECT_TRUE(WhileModal(c.dialog(), c.open, [&] {
      // Runs through 11 fields of the library, 7 of the location and 10 of the magazine, with four
      // texts each.
      for (const char* name : ValueFields(c)) {
        QLineEdit* edit = EditOf(c.dialog(), name);
        for (const auto& r : refusals) {
          SCOPED_TRACE(std::string(name) + " " +
                       QString(r.message).arg(r.text.size()).toStdString());
          folder.ui.shown.clear();
          Paste(edit, r.text);
          Click(c.dialog(), c.ok);
          // The label ties the message to the field in hand, so a refusal for some other field
          // does not pass.
          EXPECT_EQ(Messages(), std::vector<std::string>{
                                    QString(r.message).arg(labels.at(name).c_str()).toStdString()});
          EXPECT_TRUE(c.dialog()->isVisible());
          EXPECT_EQ(QApplication::focusWidget(), edit);
        }
        // Puts the field's first value back; otherwise OK would go on refusing this field while
        // the next one is tested.
        Type(edit, c.shown.at(name));
      }
      folder.ui.shown.clear();
      Click(c.dialog(), c.ok);
    }));
    EXPECT_TRUE(Messages().empty());
    // With all values typed back, the file equals one saved without a change, so no part of a
    // refused text was kept.
    EXPECT_EQ(Saved(c.saved), Data(c.unchangedGolden));
    // Read again, the library has the magazines and locations it had.
    Start();
    EXPECT_EQ(Magazines(), magazines);
    EXPECT_EQ(Locations(), locations);
  }
}

TEST_F(SettingsDialogs, AValueLongerThanAWidgetShowsIsHeldAndSavedWholeInEveryField) {
  for (const DialogCase& c : DialogCases()) {
    SCOPED_TRACE(c.name);
    Prepare();
    Start();
    const std::vector<const char*> fields = ValueFields(c);
    // Three thousand characters each, the last one telling the fields apart.
    auto value = [&](std::size_t field) {
      // Each value has 3001 characters. Field 0 ends in "a" and field 10 in "k", so values
      // exchanged between fields or cut short are told apart.
      return QString(3000, QLatin1Char('v')) + QChar('a' + static_cast<int>(field));
    };
    EXPECT_TRUE(WhileModal(c.dialog(), c.open, [&] {
      for (std::size_t f = 0; f < fields.size(); ++f)
        Paste(EditOf(c.dialog(), fields[f]), value(f));
      Click(c.dialog(), c.ok);
    }));
    // Shown again, each edit holds the whole value; a character typed at its end is saved with it.
    EXPECT_TRUE(WhileModal(c.dialog(), c.open, [&] {
      for (std::size_t f = 0; f < fields.size(); ++f) {
        QLineEdit* edit = EditOf(c.dialog(), fields[f]);
        EXPECT_EQ(edit->text(), value(f)) << fields[f];
        QTest::mouseClick(edit, Qt::LeftButton);
        // End brings the cursor behind the last character wherever the click put it, so the z is
        // appended and the value grows to 3002 characters.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Z);
      }
      Click(c.dialog(), c.ok);
    }));
    // A new program can get the values from the files only, which shows that they were saved whole
    // and not merely kept in memory.
    Start();
    Texts shown;
    WhileModal(c.dialog(), c.open, [&] { shown = EditTexts(c.dialog()); });
    for (std::size_t f = 0; f < fields.size(); ++f)
      EXPECT_EQ(shown[fields[f]], value(f) + "z") << fields[f];
  }
}

TEST_F(SettingsDialogs, AValueLongerThanAnEditHoldsIsShownReadOnlyAndKeptWhole) {
  // 40000 characters are more than the 32767 a value may have, so no edit could give this one back
  // complete.
  const std::string huge(40000, 'd');
  std::string library = Fixture("library.plb");
  library.replace(library.find("Four magazines in two towns"), 27, huge);
  folder.dir.Write("lib/library.plb", library);
  Start();
  EXPECT_TRUE(WhileModal(
      FrmUpdateLibrary, [] { QTest::mouseClick(FrmMain->main_bt_edit_library, Qt::LeftButton); },
      [&] {
        // The note appears on opening and gives the label, the length found and the limit.
        EXPECT_EQ(Messages(), std::vector<std::string>{"uplib_lb_description: 40000 over 32767"});
        QLineEdit* description = FrmUpdateLibrary->Edit("EdDescription");
        EXPECT_TRUE(description->isReadOnly());
        QTest::mouseClick(description, Qt::LeftButton);
        QTest::keyClick(description, Qt::Key_End);
        // The key has to have no effect in the read-only edit; the whole description is looked for
        // in the file below.
        QTest::keyClick(description, Qt::Key_Backspace);
        // The rest of the dialog stays usable, and saving this change must not cut the
        // description.
        Type(FrmUpdateLibrary->Edit("EdName"), "Renamed");
        Click(FrmUpdateLibrary, "uplib_bt_ok");
      }));
  const std::string saved = Saved("library.plb");
  EXPECT_TRUE(saved.starts_with("Name=Renamed\r\nDescription=" + huge + "\r\n"));
  EXPECT_EQ(Messages().size(), 1u);
}

// A CR typed or pasted into a field is refused as a line break. One that the file already holds
// inside a value is different: as long as the field is not edited, OK has to accept it and write
// it back.
TEST_F(SettingsDialogs, ACrOfTheFileStaysInAValueWhenOkWritesTheOthers) {
  // The line of each dialog's fixture that gets a CR that ends no line.
  const std::pair<std::string, std::string> lines[] = {
      {"Description=Four magazines in two towns", "Description=Four\rmagazines"},
      {"Location.Tokyo.File.Cover=tokyo\\cover.html", "Location.Tokyo.File.Cover=tokyo\\co\rver"},
      {"File.Article=winter.txt", "File.Article=win\rter.txt"},
  };
  const std::vector<DialogCase> cases = DialogCases();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const DialogCase& c = cases[i];
    SCOPED_TRACE(c.name);
    Prepare();
    std::string file = Fixture(c.saved);
    // A text that is no longer in the fixture makes find give npos, and replace then throws, so
    // the case cannot pass without its CR.
    file.replace(file.find(lines[i].first), lines[i].first.size(), lines[i].second);
    folder.dir.Write("lib/" + std::string(c.saved), file);
    Start();
    EXPECT_TRUE(WhileModal(c.dialog(), c.open, [&] {
      // Changes one other field, so that there is something to write while the value with the CR
      // stays untouched.
      Type(EditOf(c.dialog(), c.typed.back().first), "changed.css");
      Click(c.dialog(), c.ok);
    }));
    EXPECT_TRUE(Messages().empty());
    const std::string saved = Saved(c.saved);
    // The value has to be followed by a full CR LF, so the lone CR is neither dropped nor turned
    // into a line end.
    EXPECT_NE(saved.find(lines[i].second + "\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("=changed.css\r\n"), std::string::npos);
  }
}

// OK writes only what was changed; after a failed save the document holds what was typed, so a
// field typed back to what the file holds is a change.
TEST_F(SettingsDialogs, AFieldTypedBackAfterAFailedSaveIsWrittenBack) {
  PickMagazine(3);
  EXPECT_TRUE(WhileModal(
      FrmUpdateMagazine, [] { QTest::mouseClick(FrmMain->main_bt_edit_magazine, Qt::LeftButton); },
      [&] {
        Type(FrmUpdateMagazine->Edit("EdName"), "Winter");
        BlockMagazineFolder();
        Click(FrmUpdateMagazine, "upmag_bt_ok");
        EXPECT_EQ(Messages().size(), 1u);
        // The file still has no name, but after the failed save the document holds Winter.
        // Compared with the file, the empty text would look unchanged and Winter would be saved;
        // compared with the document, it is a change and is written.
        Type(FrmUpdateMagazine->Edit("EdName"), "");
        UnblockMagazineFolder();
        Click(FrmUpdateMagazine, "upmag_bt_ok");
      }));
  EXPECT_EQ(Saved("magazine/winter.pmg").find("Name=Winter"), std::string::npos);
  // Without a name the magazine is shown under its file name again.
  EXPECT_EQ(FrmMain->EdMagazine->text(), "winter.pmg");
}
