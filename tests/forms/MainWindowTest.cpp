/*
 * Checks the main window against its design: sizes, positions, tab order, grid cells, colours,
 * font, title and menus. The fixture starts the program on a minimal version file and shows the
 * window, after which the test bodies reach it through the global FrmMain. Expected values are
 * absolute pixels and object names, so a change to the form's layout or to a control's name has to
 * be repeated here. Control positions count from the central widget, which starts below the menu
 * bar.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "ProgramStart.h"
#include "forms/controls/ComboBox.h"
#include "forms/controls/ListBox.h"
#include "forms/controls/StringGrid.h"
#include "forms/main/UFrmMain.h"

namespace {

// Googletest builds a new fixture for each test, so a test may resize or close the window without
// affecting the next one.
class MainWindow : public testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the bodies use FrmMain without
  // checking it first.
  void SetUp() override {
    folder.WriteVersion("appliname=A\r\nversion=1\r\n");
    folder.Start();
    ASSERT_TRUE(folder.Show());
  }

  // The search goes through nested children too, which is how CbListMagazine is found inside the
  // list's viewport. An unknown name gives null, so a caller that dereferences the result at once
  // relies on the name being right.
  QWidget* Control(const char* name) {
    return FrmMain->centralWidget()->findChild<QWidget*>(QString::fromLatin1(name));
  }

  ProgramStart folder;
};

const QColor kValueBackground(224, 239, 239);

}  // namespace

TEST_F(MainWindow, OpensAtItsDesignSizeAndPlaceWithMinimiseBoxAndNoMaximiseBox) {
  // The central widget's size leaves out the menu bar, so the window itself is taller than 483.
  EXPECT_EQ(FrmMain->centralWidget()->size(), QSize(693, 483));
  EXPECT_EQ(FrmMain->centralWidget()->y(), FrmMain->menuBar()->height());
  EXPECT_EQ(FrmMain->minimumSize(), FrmMain->size());
  EXPECT_EQ(FrmMain->pos(), QPoint(161, 86));
  Qt::WindowFlags flags = FrmMain->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

// An enlarged window gives its room to the grid and the magazine list; the rows below the grid
// move down with it. It never becomes smaller than its design size.
TEST_F(MainWindow, AnEnlargedWindowGivesItsRoomToTheGridAndTheList) {
  // Read from the window instead of written as numbers, because the height includes the menu
  // bar's.
  const QSize design = FrmMain->size();
  const QSize room(200, 150);
  FrmMain->resize(design + room);
  // The central widget gets its new size through the event loop, so it is waited for: 693 + 200 =
  // 893 and 483 + 150 = 633.
  ASSERT_TRUE(QTest::qWaitFor([&] { return FrmMain->centralWidget()->size() == QSize(893, 633); }));
  // The grid grows both ways, 513 + 200 = 713 and 229 + 150 = 379. The list keeps its width of
  // 141, moves right to 536 + 200 = 736 and grows to 425 + 150 = 575.
  EXPECT_EQ(Control("GdValidArguments")->geometry(), QRect(16, 52, 713, 379));
  EXPECT_EQ(Control("LsMagazine")->geometry(), QRect(736, 52, 141, 575));
  EXPECT_EQ(Control("main_lb_ls_magazine")->pos(), QPoint(740, 36));
  // The description takes the extra width, 437 + 200 = 637, while the controls below the grid keep
  // their size and move down by 150: EdMagazine from 448 to 598, the button from 456 to 606.
  EXPECT_EQ(Control("EdLibraryDescription")->geometry(), QRect(240, 4, 637, 20));
  EXPECT_EQ(Control("EdMagazine")->geometry(), QRect(16, 598, 301, 20));
  EXPECT_EQ(Control("main_bt_execute_library")->geometry(), QRect(392, 606, 137, 21));
  // The last column takes all of the grid's extra width: 239 + 1 + 200 = 440.
  EXPECT_EQ(FrmMain->GdValidArguments->columnWidth(5), 239 + 1 + room.width());
  // Qt raises a requested size to the minimum size, so asking for 300 by 200 brings back the
  // design size.
  FrmMain->resize(QSize(300, 200));
  EXPECT_EQ(FrmMain->size(), design);
  ASSERT_TRUE(QTest::qWaitFor([&] { return FrmMain->centralWidget()->size() == QSize(693, 483); }));
  EXPECT_EQ(Control("GdValidArguments")->geometry(), QRect(16, 52, 513, 229));
  EXPECT_EQ(FrmMain->GdValidArguments->columnWidth(5), 239 + 1);
}

// The title names the open library's file, so that two windows are told apart.
TEST(MainWindowTitle, NamesTheOpenLibrary) {
  // Stands outside the fixture because the library must be on the command line at the start, and
  // the fixture starts without arguments.
  ProgramStart folder;
  folder.WriteVersion("appliname=A\r\nversion=1\r\n");
  folder.dir.Write("lib/sample.plb", "Name=Sample\r\n");
  folder.Start({folder.dir.Path() + "lib/sample.plb"});
  ASSERT_TRUE(folder.Show());
  // The title takes the file's name, not the library's own name "Sample", then the name and
  // version from the version file.
  EXPECT_EQ(FrmMain->windowTitle().toStdString(), "sample.plb – A v1");
}

TEST_F(MainWindow, ControlsStandWhereDesigned) {
  struct Place {
    const char* name;
    QRect rect;  // an empty size: a label, placed by its position only
  } places[] = {
      {"EdLibraryName", {16, 4, 221, 20}},
      {"EdLibraryDescription", {240, 4, 437, 20}},
      {"main_lb_valid_argument", {16, 36, 0, 0}},
      {"GdValidArguments", {16, 52, 513, 229}},
      {"main_lb_ls_magazine", {540, 36, 0, 0}},
      {"LsMagazine", {536, 52, 141, 425}},
      {"main_lb_basepath", {16, 288, 0, 0}},
      {"EdBasePath", {16, 304, 349, 20}},
      {"main_lb_library", {16, 336, 0, 0}},
      {"EdLibrary", {16, 352, 301, 20}},
      {"main_bt_edit_library", {324, 352, 41, 21}},
      {"main_lb_location", {16, 384, 0, 0}},
      {"CbLocation", {16, 400, 253, 20}},
      {"main_bt_new_location", {276, 400, 41, 21}},
      {"main_bt_edit_location", {324, 400, 41, 21}},
      {"main_lb_magazine", {16, 432, 0, 0}},
      {"EdMagazine", {16, 448, 301, 20}},
      {"main_bt_edit_magazine", {324, 448, 41, 21}},
      {"main_bt_edit_article", {392, 288, 137, 21}},
      {"main_bt_edit_dictionary", {392, 312, 137, 21}},
      {"main_bt_display_destination", {392, 336, 137, 21}},
      {"main_bt_edit_destination", {392, 360, 137, 21}},
      {"main_bt_edit_layoutcss", {392, 384, 137, 21}},
      {"main_bt_edit_designcss", {392, 408, 137, 21}},
      {"main_bt_execute_magazine", {392, 432, 137, 21}},
      {"main_bt_execute_library", {392, 456, 137, 21}},
      {"CbListMagazine", {540, 208, 133, 20}},
  };
  for (const Place& place : places) {
    // geometry() and pos() are relative to the widget's parent, so the numbers for CbListMagazine
    // count from the list's viewport.
    QWidget* control = Control(place.name);
    ASSERT_NE(control, nullptr) << place.name;
    // A rectangle of no width and height is empty but keeps its corner: {16, 36, 0, 0} checks just
    // the point (16, 36).
    if (place.rect.isEmpty())
      EXPECT_EQ(control->pos(), place.rect.topLeft()) << place.name;
    else
      EXPECT_EQ(control->geometry(), place.rect) << place.name;
  }
}

TEST_F(MainWindow, OnlyCommandButtonsAndMagazineListTakeTabStopsInOrder) {
  std::vector<std::string> chain;
  // The focus chain is a ring, so the start decides which name comes first in the expected list.
  QWidget* start = FrmMain->main_bt_edit_article;
  QWidget* widget = start;
  // The chain also holds widgets that Tab never stops at, hence the filter. Masking with TabFocus
  // (1) lets StrongFocus (11) through and drops ClickFocus (2).
  do {
    // As Qt's Tab key does: a widget with a focus proxy is passed over.
    if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
        widget->isVisibleTo(FrmMain))
      chain.push_back(widget->objectName().toStdString());
    widget = widget->nextInFocusChain();
  } while (widget != start);
  EXPECT_EQ(chain,
            (std::vector<std::string>{
                "main_bt_edit_article", "main_bt_edit_dictionary", "main_bt_display_destination",
                "main_bt_edit_destination", "main_bt_edit_layoutcss", "main_bt_edit_designcss",
                "main_bt_execute_magazine", "main_bt_execute_library", "LsMagazine"}));
  // The search is recursive, so the parent check leaves out line edits that sit inside other
  // controls.
  for (QLineEdit* edit : FrmMain->findChildren<QLineEdit*>())
    if (edit->parentWidget() == FrmMain->centralWidget()) {
      EXPECT_TRUE(edit->isReadOnly()) << edit->objectName().toStdString();
    }
}

TEST_F(MainWindow, GridHasItsCellSizesAndIsReadableButInert) {
  StringGrid* grid = FrmMain->GdValidArguments;
  // These counts must hold before the loops below, which ask for six columns and nine rows.
  ASSERT_EQ(grid->columnCount(), 6);
  ASSERT_EQ(grid->rowCount(), 9);
  // With one line per cell the columns take 502 + 6 = 508 and the rows 215 + 9 = 224, which fits
  // the grid's 513 by 229 without scroll bars.
  const int widths[] = {86, 23, 21, 22, 111, 239};
  const int heights[] = {24, 24, 24, 24, 23, 24, 24, 24, 24};
  // Qt counts the line after a cell as the cell's.
  for (int column = 0; column < 6; ++column)
    EXPECT_EQ(grid->columnWidth(column), widths[column] + 1) << column;
  for (int row = 0; row < 9; ++row) EXPECT_EQ(grid->rowHeight(row), heights[row] + 1) << row;
  EXPECT_TRUE(grid->showGrid());
  EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // The grid stays enabled; what makes it inert is that it takes neither focus nor selection.
  EXPECT_TRUE(grid->isEnabled());
  EXPECT_EQ(grid->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(grid->selectionMode(), QAbstractItemView::NoSelection);
}

TEST_F(MainWindow, ValueControlsAreDrawnOnTheLightBackground) {
  // The points are in the central widget's coordinates and match the picture's pixels only at a
  // device pixel ratio of 1.
  QImage picture = FrmMain->centralWidget()->grab().toImage();
  // Inside each control, clear of frames and texts.
  const QPoint points[] = {{230, 14},    // EdLibraryName
                           {520, 150},   // a value cell of the grid
                           {600, 300},   // LsMagazine
                           {200, 410}};  // CbLocation
  // The first five columns take 268 pixels from x = 16, so x = 520 falls in the last column, and x
  // = 100 further down falls in the first, which ends near 103.
  for (QPoint point : points)
    EXPECT_EQ(picture.pixelColor(point), kValueBackground) << point.x() << "," << point.y();
  // A heading cell is drawn as a heading, not as a value.
  EXPECT_NE(picture.pixelColor(QPoint(100, 150)), kValueBackground);
}

TEST_F(MainWindow, UsesTheDesignFontThroughItsSubstitute) {
  // QFontInfo reports the font really used after matching, where QFont would only repeat the one
  // asked for. The test therefore needs IPAPGothic installed.
  QFontInfo info(FrmMain->EdLibraryName->font());
  EXPECT_EQ(info.family(), "IPAPGothic");
  EXPECT_EQ(info.pixelSize(), 12);
}

TEST_F(MainWindow, MenusHoldTheirItemsInOrder) {
  // A submenu is listed by its menu's name, not its action's, and a separator shows up as an empty
  // name. Comparing whole vectors makes an added, missing or moved item fail.
  auto names = [](QWidget* menu) {
    std::vector<QString> items;
    for (QAction* action : menu->actions())
      items.push_back(action->menu() ? action->menu()->objectName() : action->objectName());
    return items;
  };
  EXPECT_EQ(names(FrmMain->MainMenu1),
            (std::vector<QString>{"main_menu_file", "main_menu_library", "main_menu_builder",
                                  "main_menu_engine", "main_menu_help"}));
  EXPECT_EQ(names(FrmMain->main_menu_file),
            (std::vector<QString>{"main_menu_new_library", "main_menu_open_library",
                                  "main_menu_recent", "main_menu_quit"}));
  // The location's commands, a separator, then the magazine's.
  EXPECT_EQ(names(FrmMain->main_menu_library),
            (std::vector<QString>{"main_menu_l_library", "main_menu_l_new_location",
                                  "main_menu_l_edit_location", "main_menu_l_delete_location", "",
                                  "main_menu_l_magazine", "main_menu_l_layout",
                                  "main_menu_l_build_magazine", "main_menu_l_build_all",
                                  "main_menu_l_build_changed", "main_menu_l_show_page"}));
  EXPECT_EQ(
      names(FrmMain->main_menu_builder),
      (std::vector<QString>{"main_menu_b_version", "main_menu_b_setting", "main_menu_b_develop",
                            "main_menu_registry", "main_menu_del_registry"}));
  EXPECT_EQ(names(FrmMain->main_menu_engine),
            (std::vector<QString>{"main_menu_e_version", "main_menu_e_setting",
                                  "main_menu_e_develop", "main_menu_e_runlog"}));
  EXPECT_EQ(names(FrmMain->main_menu_help),
            (std::vector<QString>{"main_menu_open_help", "main_menu_open_help_web",
                                  "main_menu_official_page", "main_menu_email"}));
  EXPECT_EQ(names(FrmMain->PopLsMagazine),
            (std::vector<QString>{"main_pop_edit_article", "main_pop_edit", "main_pop_insert",
                                  "main_pop_append", "main_pop_delete", "main_pop_up",
                                  "main_pop_down", "main_pop_goto"}));
  EXPECT_EQ(names(FrmMain->PopLsMagazine2), (std::vector<QString>{"main_pop_append2"}));
}

TEST_F(MainWindow, PositionChooserIsAHiddenChildOfTheMagazineList) {
  EXPECT_EQ(FrmMain->CbListMagazine->parentWidget(), FrmMain->LsMagazine->viewport());
  // isVisibleTo asks whether the chooser would show along with the main window, so false means it
  // is hidden in its own right and not because of the window's state.
  EXPECT_FALSE(FrmMain->CbListMagazine->isVisibleTo(FrmMain));
}

TEST_F(MainWindow, QuitClosesWithoutAQuestion) {
  // trigger() runs the connected handlers before it returns, so the result can be checked at once.
  FrmMain->main_menu_quit->trigger();
  EXPECT_FALSE(FrmMain->isVisible());
  EXPECT_TRUE(folder.ui.shown.empty());
}
