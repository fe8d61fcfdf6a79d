#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWheelEvent>
#include <map>

#include "ProgramStart.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "documents/UMagazineReader.h"
#include "forms/controls/ComboBox.h"
#include "forms/controls/ListBox.h"
#include "forms/controls/StringGrid.h"
#include "forms/main/UFrmMain.h"
#include "platform/Errors.h"

namespace {

using Cells = std::vector<std::string>;

// The library of the inheritance example, with a second magazine that sets nothing.
const char* const kLibrary =
    "Name=Inheritance\r\nDescription=The example\r\nDir.Magazine=magazine\\\r\n"
    "Default.Dir.Article=article\\\r\nDefault.Dir.Destination=public\\\r\n"
    "Default.File.Dictionary=dic\\dictionary.txt\r\nDefault.File.LayoutCSS=layout.css\r\n"
    "Default.File.DesignCSS=design.css\r\nLocation=Office\r\n"
    "Location.Office.Dir.Destination=office\\\r\nLocation.Office.File.DesignCSS=office.css\r\n"
    "File.Magazine=spring.pmg\r\nFile.Magazine=bare.pmg\r\n";
// Spring sets both folder and file for the article, but only a file for the destination. So row 4
// is marked "d,f" under magazine, while the folder in row 5 has to come from the location or the
// library.
const char* const kSpring =
    "Name=Spring\r\nFile.Article=spring.txt\r\nFile.Destination=spring.html\r\n"
    "File.Page=spring_page.html\r\nDir.Article=spring\\\r\n";

// Columns 1 to 5 of the row: the marks of library, location and magazine, folder, file.
Cells Row(int row) {
  // Column 0 is left out, so index i of the result is grid column i + 1. Index 4, for example, is
  // the file column, which in row 6 holds the location's name.
  Cells cells;
  for (int column = 1; column <= 5; ++column)
    cells.push_back(FrmMain->GdValidArguments->Cell(column, row));
  return cells;
}

// Reads rows 1 to 8 into a map keyed by row number, so that one comparison covers the whole grid
// and a failure shows which row differs.
std::map<int, Cells> SettingRows() {
  std::map<int, Cells> rows;
  for (int row : {1, 2, 3, 4, 5, 6, 7, 8}) rows[row] = Row(row);
  return rows;
}

const std::map<int, Cells> kSpringUnderDefault = {
    {1, {"f", "", "", "", "dic\\dictionary.txt"}},
    {2, {"", "", "", "", ""}},
    {3, {"", "", "f", "", "spring_page.html"}},
    {4, {"", "", "d,f", "spring\\", "spring.txt"}},
    {5, {"d", "", "f", "public\\", "spring.html"}},
    {6, {"-", "-", "-", "-", "Default"}},
    {7, {"d,f", "", "", "(public\\)", "layout.css"}},
    {8, {"d,f", "", "", "(public\\)", "design.css"}},
};

// The same magazine under Office, which sets a destination folder and a design CSS but nothing
// else. Rows 5, 7 and 8 therefore move their "d" from library to location, and row 8 moves its "f"
// too. Row 7 keeps "f" under library, because Office has no layout CSS. Rows 1 to 4 equal those
// under Default.
const std::map<int, Cells> kSpringUnderOffice = {
    {1, {"f", "", "", "", "dic\\dictionary.txt"}},
    {2, {"", "", "", "", ""}},
    {3, {"", "", "f", "", "spring_page.html"}},
    {4, {"", "", "d,f", "spring\\", "spring.txt"}},
    {5, {"", "d", "f", "office\\", "spring.html"}},
    {6, {"-", "-", "-", "-", "Office"}},
    {7, {"f", "d", "", "(office\\)", "layout.css"}},
    {8, {"", "d,f", "", "(office\\)", "office.css"}},
};

class LibraryView : public testing::Test {
 protected:
  // The files must be on disk before Start, which is given the library's path. A failed ASSERT
  // here makes gtest skip the test body, so no test runs with box and list still null.
  void SetUp() override {
    folder.WriteVersion("appliname=A\r\n");
    library = folder.dir.Write("lib/library.plb", kLibrary);
    folder.dir.Write("lib/magazine/spring.pmg", kSpring);
    folder.dir.Write("lib/magazine/bare.pmg", "Name=Bare\r\n");
    folder.Start({library});
    ASSERT_TRUE(folder.Show());
    box = FrmMain->CbLocation;
    list = FrmMain->LsMagazine;
  }

  // A pick from the opened list, as the user makes it.
  void Pick(int index) {
    // The rectangle of an entry is in coordinates of the view's viewport, so the click goes to the
    // viewport and not to the view itself.
    box->showPopup();
    QAbstractItemView* view = box->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(index, 0)).center());
  }

  void Type(const char* text) { QTest::keyClicks(box->lineEdit(), QString::fromUtf8(text)); }

  // What a user does: a press on the box's arrow opens the list, and a click on an entry picks
  // it. Qt takes no click on the list until a double-click interval after it opened.
  void PressArrow() {
    // initFrom fills in only what widgets have in common, such as size and state. That the box is
    // editable and which parts it has must be set by hand before the style is asked where the
    // arrow lies.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
  }
  void ClickEntry(int index) {
    // An ASSERT in a helper ends only the helper. The calling test goes on, and its own checks
    // then report the location that was not picked.
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(view->isVisible());
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QPoint point = view->visualRect(view->model()->index(index, 0)).center();
    // The pointer is moved first because an open combo box list makes the entry under the pointer
    // current, and the release of the button picks that current entry.
    QTest::mouseMove(view->viewport(), point);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
  }
  // One step is 120 units of wheel angle, Qt's measure for a single notch. The sign is turned
  // round so that positive steps scroll down, towards later entries: Wheel(box, 1) sends -120 and
  // takes a focused box from entry 0 to entry 1.
  void Wheel(QWidget* target, int steps) {
    const QPointF point = QRectF(target->rect()).center();
    QWheelEvent wheel(point, target->mapToGlobal(point), QPoint(), QPoint(0, -120 * steps),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
  }
  // Needed by tests that depend on real keyboard focus, since Qt gives the focus to a widget only
  // in an active window. The wait is there because the window system activates the window with a
  // delay.
  void Activate() {
    FrmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FrmMain));
  }

  // Hands the box a focus-out event directly, so the handling of an exit can be tested without an
  // active window. The real focus does not move. sendEvent returns only after the event is
  // handled, so the result can be checked on the next line.
  void LeaveBox() {
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &leave);
  }

  // The name comes from the location object that the window works with, not from the text in the
  // box. Tests compare the two to find out whether they have drifted apart.
  std::string LocationName() const { return FrmMain->CurrentLocation->Name; }
  bool EditLocationEnabled() const { return FrmMain->main_bt_edit_location->isEnabled(); }

  ProgramStart folder;
  std::string library;
  // Both point to controls of FrmMain and are set in SetUp once the window is shown. The fixture
  // does not delete them.
  ComboBox* box = nullptr;
  ListBox* list = nullptr;
};

}  // namespace

TEST_F(LibraryView, ShowsTheLibraryWithDefaultAndItsFirstMagazine) {
  EXPECT_EQ(FrmMain->EdLibraryName->text(), "Inheritance");
  EXPECT_EQ(FrmMain->EdLibraryDescription->text(), "The example");
  EXPECT_EQ(FrmMain->EdBasePath->text().toStdString(), folder.dir.Path() + "lib/");
  EXPECT_EQ(FrmMain->EdLibrary->text(), "Inheritance");
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(0), "Default");
  EXPECT_EQ(box->itemText(1), "Office");
  EXPECT_EQ(box->currentIndex(), 0);
  EXPECT_FALSE(EditLocationEnabled());
  // Default is not one of the library's named locations: it is the library's own LocationReader.
  // Comparing addresses proves that no separate object was made for it.
  EXPECT_EQ(FrmMain->CurrentLocation, &FrmMain->Library->LocationReader);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "Spring");
  EXPECT_EQ(list->item(1)->text(), "Bare");
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(FrmMain->CurrentMagazine, FrmMain->Library->GetMagazine(0));
  EXPECT_EQ(FrmMain->EdMagazine->text(), "Spring");
  EXPECT_EQ(SettingRows(), kSpringUnderDefault);
}

TEST_F(LibraryView, PickingALocationRefreshesEveryRowAtOnce) {
  // Office replaces Default while Spring stays selected, so what differs between the two tables
  // comes from the location alone.
  Pick(1);
  EXPECT_EQ(LocationName(), "Office");
  EXPECT_TRUE(EditLocationEnabled());
  EXPECT_EQ(SettingRows(), kSpringUnderOffice);
  EXPECT_EQ(box->Tag, 0);

  // A magazine that sets nothing takes everything from the location and the library.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(FrmMain->EdMagazine->text(), "Bare");
  EXPECT_EQ(Row(4), (Cells{"d", "", "", "article\\", ""}));
  EXPECT_EQ(Row(8), (Cells{"", "d,f", "", "(office\\)", "office.css"}));

  Pick(0);
  EXPECT_EQ(LocationName(), "Default");
  EXPECT_FALSE(EditLocationEnabled());
  // Bare is still selected here. With Default current again, both folder and file fall back to the
  // library.
  EXPECT_EQ(Row(8), (Cells{"d,f", "", "", "(public\\)", "design.css"}));
}

TEST_F(LibraryView, AMagazineWithoutAnArticleFolderTakesTheLocations) {
  // The folder is set while Default is still current, so it can show only after the pick of Office
  // in the next line.
  FrmMain->Library->GetLocation("Office").SetArticleDir("office articles\\");
  Pick(1);
  QTest::keyClick(list, Qt::Key_Down);
  // If the key had not reached the list, Spring would still be current and its own folder would
  // hide the location's. The check on row 4 would then say nothing about the location.
  ASSERT_EQ(FrmMain->EdMagazine->text(), "Bare");
  EXPECT_EQ(Row(4), (Cells{"", "d", "", "office articles\\", ""}));
  // Spring names its own folder, which wins over the location's.
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(Row(4), (Cells{"", "", "d,f", "spring\\", "spring.txt"}));
}

TEST_F(LibraryView, SourceMarksStandForTheLevelsOfFolderAndFile) {
  // The table holds the 16 pairs of four folder levels and four file levels. The mark goes into
  // the column of the level, "d" before "f" when both fall together, and slNone leaves no mark.
  // For instance slLocation with slMagazine gives "", "d", "f".
  struct Case {
    TSettingLevel folder;
    TSettingLevel file;
    Cells marks;  // library, location, magazine
  } cases[] = {
      {slLibrary, slLibrary, {"d,f", "", ""}},   {slLibrary, slLocation, {"d", "f", ""}},
      {slLibrary, slMagazine, {"d", "", "f"}},   {slLibrary, slNone, {"d", "", ""}},
      {slLocation, slLibrary, {"f", "d", ""}},   {slLocation, slLocation, {"", "d,f", ""}},
      {slLocation, slMagazine, {"", "d", "f"}},  {slLocation, slNone, {"", "d", ""}},
      {slMagazine, slLibrary, {"f", "", "d"}},   {slMagazine, slLocation, {"", "f", "d"}},
      {slMagazine, slMagazine, {"", "", "d,f"}}, {slMagazine, slNone, {"", "", "d"}},
      {slNone, slLibrary, {"f", "", ""}},        {slNone, slLocation, {"", "f", ""}},
      {slNone, slMagazine, {"", "", "f"}},       {slNone, slNone, {"", "", ""}},
  };
  for (const Case& c : cases) {
    // Every cell is written over: nothing of the row before stays.
    FrmMain->ShowSettingRow(2, "x\\", "y", slLibrary, slLibrary);
    FrmMain->ShowSettingRow(2, "dir\\", "name.txt", c.folder, c.file);
    // The three marks are followed by the two texts, which makes the five cells in the order that
    // Row returns them.
    Cells expected = c.marks;
    expected.insert(expected.end(), {"dir\\", "name.txt"});
    EXPECT_EQ(Row(2), expected) << int(c.folder) << "," << int(c.file);
  }
}

TEST_F(LibraryView, ATypedNameTakesEffectWhenTheBoxIsLeft) {
  box->lineEdit()->clear();
  Type("Office");
  // Typing alone changes nothing yet. The name is taken only on the exit that follows.
  EXPECT_EQ(LocationName(), "Default");
  LeaveBox();
  EXPECT_EQ(LocationName(), "Office");
  EXPECT_EQ(box->currentIndex(), 1);
  EXPECT_EQ(SettingRows(), kSpringUnderOffice);

  // The built-in name in other letter case finds entry 0, and the name stays as typed.
  box->lineEdit()->clear();
  Type("dEFAULT");
  LeaveBox();
  EXPECT_EQ(box->currentIndex(), 0);
  EXPECT_FALSE(EditLocationEnabled());
  EXPECT_EQ(LocationName(), "dEFAULT");
  EXPECT_EQ(Row(8), (Cells{"d,f", "", "", "(public\\)", "design.css"}));

  // A name that the library does not know is asked about: No puts the box back, OK creates it.
  for (bool create : {false, true}) {
    // No comes first because OK adds the name for good: in the other order "Nowhere" would already
    // be listed and nothing would be asked.
    SCOPED_TRACE(create);
    box->lineEdit()->clear();
    Type("Nowhere");
    // Cleared in each round so that the count below covers this exit alone: one entry for the
    // question after No, and a second one when the location is created.
    folder.ui.shown.clear();
    folder.ui.answers = {create};
    LeaveBox();
    ASSERT_EQ(folder.ui.shown.size(), create ? 2u : 1u);
    EXPECT_EQ(folder.ui.shown[0].kind, "okcancel");
    const std::string current = create ? "Nowhere" : "dEFAULT";
    EXPECT_EQ(LocationName(), current);
    EXPECT_EQ(box->currentText().toStdString(), current);
    // The new location is added after Default and Office, so it gets index 2. After No the box is
    // back at entry 0, still with the spelling "dEFAULT" that was typed earlier.
    EXPECT_EQ(box->currentIndex(), create ? 2 : 0);
    EXPECT_EQ(EditLocationEnabled(), create);
    EXPECT_EQ(Row(6), (Cells{"-", "-", "-", "-", current}));
  }
}

TEST_F(LibraryView, AListOpenedAndClosedWithoutAPickWaitsForTheFirstKeystroke) {
  box->showPopup();
  box->hidePopup();
  // Tag is 1 between closing the list without a pick and the next keystroke or exit. Either of
  // them sets it back to 0.
  EXPECT_EQ(box->Tag, 1);
  // Leaving the box only lowers the flag.
  LeaveBox();
  EXPECT_EQ(box->Tag, 0);
  EXPECT_EQ(LocationName(), "Default");

  // The first keystroke's text is made current at once when it is listed.
  box->lineEdit()->clear();
  // One letter too many, so that after the list has been opened and closed a single Backspace is
  // the first keystroke and leaves exactly "Office", which is listed.
  Type("Officex");
  box->showPopup();
  box->hidePopup();
  QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(LocationName(), "Office");
  EXPECT_EQ(box->Tag, 0);
  // One that is not listed waits for the exit, which asks about it.
  box->showPopup();
  box->hidePopup();
  box->lineEdit()->clear();
  // clear() is no keystroke, so the first one after the list closed is the "O". That text is not
  // listed, so the flag drops and the location stays, and the letters after it are ordinary
  // typing.
  Type("Off");
  EXPECT_EQ(LocationName(), "Office");
  EXPECT_EQ(box->Tag, 0);
  folder.ui.answers = {false};
  LeaveBox();
  // The record was not cleared in this test, so the count of one also proves that the exit at the
  // start asked nothing.
  EXPECT_EQ(folder.ui.shown.size(), 1u);
  EXPECT_EQ(LocationName(), "Office");
  EXPECT_EQ(box->currentText(), "Office");
  EXPECT_EQ(Row(6), (Cells{"-", "-", "-", "-", "Office"}));
}

// Every pick from the list takes effect at once: the first after start, one after clicking
// into the box, and one after typing a name that is also an entry (opening the list finishes
// that edit, which Qt reports like a pick).
TEST_F(LibraryView, EveryPickWithTheMouseTakesEffectAtOnce) {
  Activate();
  // The steps share one window, and each begins with the location that the step before it picked.
  // The fourth, for example, starts at Office, types Default over it and then picks Office again,
  // so the pick must count although the typed name came between.
  struct Step {
    const char* before;  // what the user does before opening the list
    int pick;
    const char* location;
  } steps[] = {
      {"", 1, "Office"},
      {"", 0, "Default"},
      {"click", 1, "Office"},
      {"type Default", 1, "Office"},
      {"type Office", 0, "Default"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.before) + " then pick " + std::to_string(step.pick));
    const std::string before = step.before;
    if (before == "click") QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    // rfind with position 0 matches only at the start, so this tests for the prefix "type ".
    // substr(5) then cuts it off: "type Office" types "Office".
    if (before.rfind("type ", 0) == 0) {
      QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
      // The old text is selected so that the first letter typed replaces it. Otherwise the name
      // would be added to the one already there.
      box->lineEdit()->selectAll();
      Type(before.substr(5).c_str());
    }
    PressArrow();
    ClickEntry(step.pick);
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_EQ(box->currentText().toStdString(), step.location);
    EXPECT_EQ(LocationName(), step.location);
    EXPECT_EQ(Row(6)[4], step.location);
    EXPECT_EQ(EditLocationEnabled(), step.pick != 0);
    EXPECT_EQ(box->Tag, 0);
  }
}

TEST_F(LibraryView, AListOpenedWithTheMouseAndClosedWithoutAPickChangesNothing) {
  Activate();
  PressArrow();
  ASSERT_TRUE(box->view()->isVisible());
  QTest::keyClick(box->view(), Qt::Key_Escape);
  EXPECT_FALSE(box->view()->isVisible());
  // Moves the focus for real, unlike LeaveBox, so the box goes through its ordinary exit after a
  // list closed with Escape.
  FrmMain->EdMagazine->setFocus();
  EXPECT_EQ(LocationName(), "Default");
  EXPECT_EQ(box->currentText(), "Default");
  EXPECT_EQ(box->Tag, 0);
}

// The text that the box shows and the location that the window uses never differ.
TEST_F(LibraryView, TheWheelScrollsPastAnUnfocusedBoxAndPicksInAFocusedOne) {
  Activate();
  // The focus has to be elsewhere for the first half: the same wheel event that is ignored here
  // picks Office further down, where the box has the focus.
  FrmMain->EdMagazine->setFocus();
  Wheel(box, 1);
  EXPECT_EQ(box->currentText(), "Default");
  EXPECT_EQ(LocationName(), "Default");

  QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
  // A click into the line edit gives the focus to the box, since Qt's combo box stands in for its
  // line edit in focus matters. Without the focus the next wheel step would be ignored and the
  // failure would be hard to read.
  ASSERT_TRUE(box->hasFocus());
  Wheel(box, 1);
  EXPECT_EQ(box->currentText(), "Office");
  EXPECT_EQ(LocationName(), "Office");
  EXPECT_EQ(SettingRows(), kSpringUnderOffice);
  QTest::keyClick(box->lineEdit(), Qt::Key_Up);
  EXPECT_EQ(box->currentText(), "Default");
  EXPECT_EQ(LocationName(), "Default");
  EXPECT_EQ(box->Tag, 0);
}

TEST_F(LibraryView, AClickBelowTheEntriesKeepsTheSelectedMagazine) {
  FrmMain->move(0, 0);
  QWidget* viewport = list->viewport();
  // The second entry is selected first. With the first one, a list that fell back to its first row
  // could not be told from one that kept its selection.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  ASSERT_EQ(FrmMain->EdMagazine->text(), "Bare");
  for (auto modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
    QTest::mouseClick(viewport, Qt::LeftButton, modifiers, QPoint(10, 300));
    // Qt keeps the current row and the selection apart, so a click on empty space could clear one
    // and leave the other. Both are checked, and the window's magazine with them.
    EXPECT_EQ(list->currentRow(), 1);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().front(), list->item(1));
    EXPECT_EQ(FrmMain->CurrentMagazine, FrmMain->Library->GetMagazine(1));
  }
}

TEST_F(LibraryView, MouseOverTheListSelectsAndOpensTheRightPopup) {
  // Far enough left that the menu, with its keys beside the items, fits on the screen to the right
  // of the entry, where it opens.
  FrmMain->move(-100, 0);
  QWidget* viewport = list->viewport();
  const QPoint second = list->visualItemRect(list->item(1)).center();
  const QPoint below(second.x(), 300);

  // The chooser is shown by hand so that the right click has something to hide.
  FrmMain->CbListMagazine->show();
  QTest::mouseClick(viewport, Qt::RightButton, {}, second);
  EXPECT_FALSE(FrmMain->CbListMagazine->isVisibleTo(FrmMain));
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(FrmMain->EdMagazine->text(), "Bare");
  ASSERT_TRUE(FrmMain->PopLsMagazine->isVisible());
  EXPECT_EQ(FrmMain->PopLsMagazine->pos(), viewport->mapToGlobal(second));
  // An open menu takes the mouse input, so it is closed before the next click is meant for the
  // list.
  FrmMain->PopLsMagazine->close();

  // Below the entries the selection stays on Bare, and the other menu opens, the one that does not
  // belong to an entry.
  QTest::mouseClick(viewport, Qt::RightButton, {}, below);
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(FrmMain->EdMagazine->text(), "Bare");
  EXPECT_FALSE(FrmMain->PopLsMagazine->isVisible());
  ASSERT_TRUE(FrmMain->PopLsMagazine2->isVisible());
  EXPECT_EQ(FrmMain->PopLsMagazine2->pos(), viewport->mapToGlobal(below));
  FrmMain->PopLsMagazine2->close();

  QTest::mouseClick(viewport, Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(FrmMain->EdMagazine->text(), "Spring");
  EXPECT_FALSE(FrmMain->PopLsMagazine->isVisible());
  EXPECT_FALSE(FrmMain->PopLsMagazine2->isVisible());
}

// /proc/self/mem exists but cannot be read (EIO), also for root.
TEST_F(LibraryView, ALibraryThatCannotBeReadIsReportedAndNeverSavedOver) {
  // This path is what the file dialog returns when the menu command asks for a library.
  folder.ui.files = {"/proc/self/mem"};
  FrmMain->main_menu_open_library->trigger();
  ASSERT_EQ(folder.ui.Messages().size(), 1u);
  EXPECT_NE(folder.ui.Messages()[0].find("/proc/self/mem"), std::string::npos);
  EXPECT_EQ(FrmMain->EdBasePath->text(), "/proc/self/");
  EXPECT_EQ(list->count(), 0);
  // The name stays empty after a failed read, while the base path above already shows the folder
  // of the chosen file.
  EXPECT_EQ(FrmMain->Library->FileName, "");
  // A change would look saved and be lost: saving says why it writes nothing.
  folder.dir.Write("test.lng", "[Message]\r\nlib_error_partlyread=partly[%s]\r\n");
  try {
    // Save must throw. If it returns, the next line records the failure, because a plain return
    // would otherwise pass unnoticed.
    FrmMain->Library->Save();
    ADD_FAILURE() << "a library read in part was saved";
  } catch (const platform::EError& e) {
    EXPECT_EQ(std::string(e.what()), "partly[/proc/self/mem]");
  }
}

TEST_F(LibraryView, OpensTheChosenLibraryAndCancellingChangesNothing) {
  folder.dir.Write("test.lng", "[Message]\r\nmain_filter_library=Lib (.plb)|*.PLB\r\n");
  folder.ui.files = {std::nullopt, folder.dir.Path() + "other/missing.plb"};
  FrmMain->main_menu_open_library->trigger();
  ASSERT_EQ(folder.ui.shown.size(), 1u);
  EXPECT_EQ(folder.ui.shown[0].kind, "open");
  // In the language of the language file, as every text the user reads.
  EXPECT_EQ(folder.ui.shown[0].text, "Lib (.plb)|*.PLB");
  EXPECT_EQ(FrmMain->Library->FileName, "library.plb");
  EXPECT_EQ(list->count(), 2);

  // A file that is not there opens as an empty library: nothing of the previous library's
  // magazine stays on screen.
  FrmMain->main_menu_open_library->trigger();
  EXPECT_EQ(FrmMain->EdLibraryName->text(), "");
  EXPECT_EQ(FrmMain->EdLibraryDescription->text(), "");
  EXPECT_EQ(FrmMain->EdLibrary->text(), "");
  EXPECT_EQ(FrmMain->EdBasePath->text().toStdString(), folder.dir.Path() + "other/");
  ASSERT_EQ(box->count(), 1);
  EXPECT_EQ(box->itemText(0), "Default");
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(FrmMain->CurrentMagazine, nullptr);
  EXPECT_EQ(FrmMain->EdMagazine->text(), "");
  std::map<int, Cells> rows;
  for (int row : {1, 2, 3, 4, 5, 7, 8}) rows[row] = {"", "", "", "", ""};
  rows[6] = {"-", "-", "-", "-", "Default"};
  EXPECT_EQ(SettingRows(), rows);
  EXPECT_EQ(folder.ui.shown.size(), 2u);

  // Nothing is under a right click on the empty list but the append menu.
  FrmMain->move(0, 0);
  QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_TRUE(FrmMain->PopLsMagazine2->isVisible());
  FrmMain->PopLsMagazine2->close();
}

TEST_F(LibraryView, TheListIsTheLibrarysMagazineListAndShowsItsChanges) {
  // Both magazines are remembered before the move, so the checks below can tell that the same
  // objects changed places and were not read anew.
  auto spring = FrmMain->Library->GetMagazine(0);
  auto bare = FrmMain->Library->GetMagazine(1);
  FrmMain->Library->MoveMagazine(0, 1);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "Bare");
  EXPECT_EQ(list->item(1)->text(), "Spring");
  EXPECT_EQ(FrmMain->Library->GetMagazine(0), bare);
  EXPECT_EQ(FrmMain->Library->GetMagazine(1), spring);

  spring->SetName("Early spring");
  EXPECT_EQ(list->item(1)->text(), "Early spring");
  // The same magazine may stand in the list twice: the order is now Spring, Bare, Spring. Deleting
  // position 2 removes only the last entry, and the one at 0 still refers to the same object.
  FrmMain->Library->InsertMagazine(0, spring);
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(FrmMain->Library->GetMagazine(0), spring);
  FrmMain->Library->DeleteMagazine(2);
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(FrmMain->Library->GetMagazine(1), bare);
}
