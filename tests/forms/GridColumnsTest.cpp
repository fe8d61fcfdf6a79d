#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QToolTip>

#include "ProgramStart.h"
#include "documents/ULocationReader.h"
#include "forms/controls/ComboBox.h"
#include "forms/controls/StringGrid.h"
#include "forms/main/GridColumns.h"
#include "forms/main/UFrmMain.h"

namespace {

using Cells = std::vector<std::string>;

// Under the Office location the dictionary is missing, the destination folder office\ is not
// there yet, and the layout style sheet that would lie in it is missing too.
const char* const kLibrary =
    "Name=Columns\r\nDir.Magazine=magazine\\\r\n"
    "Default.File.Dictionary=dic\\dictionary.txt\r\nDefault.Dir.Destination=public\\\r\n"
    "Default.File.LayoutCSS=layout.css\r\nLocation=Office\r\n"
    "Location.Office.Dir.Destination=office\\\r\nFile.Magazine=spring.pmg\r\n";

// The rows of the dictionary, the destination, the location and the layout style sheet, and
// how the marked cells among them look: a missing file, a folder to be created, a missing style
// sheet.
const int kRows[] = {1, 5, 6, 7};
const struct {
  int row;
  QColor color;
  bool filled;
} kMarkedRows[] = {
    {1, QColor(170, 0, 0), true}, {5, QColor(0, 70, 160), false}, {7, QColor(150, 85, 0), false}};

// A column as the user sees it: its heading in each language and the start of the heading's
// tip, its cells in kRows, whether the marked rows colour its text and mark its corner, and the
// last line of its tip in the destination's row.
struct ShownColumn {
  const char* english;
  const char* japanese;
  const char* headingTip;
  Cells cells;
  bool coloured;
  bool cornered;
  const char* destinationTip;
};
const ShownColumn kShown[] = {
    {"", "", "", {"Dictionary", "Output", "Location", "Layout CSS"}, false, false, ""},
    {"Li", "ラ", "Library: d here", {"f", "", "-", "f"}, false, false, ""},
    {"Lo",
     "ロ",
     "Location: d here",
     {"", "d", "-", "d"},
     false,
     false,
     "d: the folder comes from the selected location."},
    {"Ma",
     "マ",
     "Magazine: d here",
     {"", "f", "-", ""},
     false,
     false,
     "f: the file name comes from the magazine."},
    {"Folder",
     "フォルダ",
     "",
     {"", "office\\", "-", "(office\\)"},
     true,
     false,
     "The folder is not there yet: building this magazine creates it."},
    {"File name",
     "ファイル名",
     "",
     {"dic\\dictionary.txt", "spring.html", "Office", "layout.css"},
     true,
     true,
     "The folder is not there yet: building this magazine creates it."},
};

class GridColumns : public testing::Test {
 protected:
  void SetUp() override {
    folder.WriteVersion("appliname=A\r\n");
    lib = folder.dir.Path() + "lib/";
    folder.dir.Write("lib/library.plb", kLibrary);
    folder.dir.Write("lib/magazine/spring.pmg", "Name=Spring\r\nFile.Destination=spring.html\r\n");
  }

  void Start(const char* language) {
    folder.dir.Write("test.lng", ReadBytes(std::string(PWB_APPDIR "/") + language));
    folder.startup.reset();
    folder.Start({lib + "library.plb"});
    ASSERT_TRUE(folder.Show());
    grid = FrmMain->GdValidArguments;
  }

  // The Office location, picked from the box's list as the user picks it.
  void PickOffice() {
    ComboBox* box = FrmMain->CbLocation;
    box->showPopup();
    QAbstractItemView* list = box->view();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    ASSERT_EQ(FrmMain->CurrentLocation->Name, "Office");
  }

  QRect CellRect(int column, int row) const {
    return grid->visualRect(grid->model()->index(row, column));
  }

  // The tip that the grid shows under the pointer at the cell.
  QString TipAt(int column, int row) {
    QWidget* viewport = grid->viewport();
    const QPoint point = CellRect(column, row).center();
    QHelpEvent help(QEvent::ToolTip, point, viewport->mapToGlobal(point));
    return QApplication::sendEvent(viewport, &help) && help.isAccepted() ? QToolTip::text()
                                                                         : QString();
  }

  // Whether the cell's top right corner holds the triangle of the colour, filled as asked.
  bool HasCorner(const QImage& picture, int column, int row, const QColor& color, bool filled) {
    const QRect cell = CellRect(column, row);
    const QColor edge = picture.pixelColor(cell.right() - 3, cell.top());
    const QColor inside = picture.pixelColor(cell.right() - 2, cell.top() + 2);
    return edge == color && (inside == color) == filled;
  }

  ProgramStart folder;
  std::string lib;
  StringGrid* grid = nullptr;
};

TEST_F(GridColumns, EachColumnHasItsHeadingInBothLanguages) {
  ASSERT_EQ(kGridColumns.size(), std::size(kShown));
  for (const char* language : {"English.lng", "Japanese.lng"}) {
    Start(language);
    ASSERT_EQ(grid->columnCount(), int(std::size(kShown)));
    for (int column = 0; column < int(std::size(kShown)); ++column) {
      const ShownColumn& shown = kShown[column];
      const char* heading = language[0] == 'E' ? shown.english : shown.japanese;
      EXPECT_EQ(grid->Cell(column, 0), Bytes(heading)) << language << " " << column;
    }
  }
}

TEST_F(GridColumns, EachColumnShowsAndMarksItsPartOfTheSettings) {
  Start("English.lng");
  PickOffice();
  const QImage picture = grid->viewport()->grab().toImage();
  for (int column = 0; column < int(std::size(kShown)); ++column) {
    const ShownColumn& shown = kShown[column];
    Cells cells;
    for (int row : kRows) cells.push_back(grid->Cell(column, row));
    EXPECT_EQ(cells, shown.cells) << column;
    // Only the source columns explain their headings.
    const QString headingTip = TipAt(column, 0);
    const QString start = QString::fromUtf8(shown.headingTip);
    EXPECT_EQ(headingTip.left(start.size()), start) << column;
    EXPECT_EQ(headingTip.isEmpty(), start.isEmpty()) << column;
    EXPECT_EQ(TipAt(column, 5).section(QLatin1Char('\n'), -1).toStdString(), shown.destinationTip)
        << column;
    for (const auto& marked : kMarkedRows) {
      EXPECT_EQ(grid->CellColor(column, marked.row) == marked.color, shown.coloured)
          << column << " " << marked.row;
      EXPECT_EQ(HasCorner(picture, column, marked.row, marked.color, marked.filled), shown.cornered)
          << column << " " << marked.row;
    }
  }
}

}  // namespace
