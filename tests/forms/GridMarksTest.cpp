#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QToolTip>
#include <map>
#include <set>

#include "ProgramStart.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "forms/Colors.h"
#include "forms/controls/ComboBox.h"
#include "forms/controls/StringGrid.h"
#include "forms/main/UFrmMain.h"

namespace {

// The dictionary is missing, the article is there only in the Office location's folder, and
// the destination folder public\ is not there yet, so neither is the layout style sheet in it.
const char* const kLibrary =
    "Name=Marks\r\nDir.Magazine=magazine\\\r\n"
    "Default.File.Dictionary=dic\\dictionary.txt\r\nDefault.File.Cover=cover.html\r\n"
    "Default.File.Page=page.html\r\nDefault.Dir.Article=article\\\r\n"
    "Default.Dir.Destination=public\\\r\nDefault.File.LayoutCSS=layout.css\r\n"
    "Location=Office\r\nLocation.Office.Dir.Article=office\\\r\n"
    "File.Magazine=spring.pmg\r\n";

const QColor kMissing(170, 0, 0);
const QColor kCreated(0, 70, 160);
const QColor kUnstyled(150, 85, 0);

enum class Corner { None, Filled, Outline };

// What one row shows besides its texts: the colour of its value cells, the corner of its file
// name cell and the start of their tip.
struct Look {
  QColor color;
  Corner corner;
  std::string tip;
  bool operator==(const Look&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Look& look) {
  return out << "{" << look.color.name().toStdString() << ", " << int(look.corner) << ", "
             << look.tip << "}";
}

class GridMarks : public testing::Test {
 protected:
  void SetUp() override {
    folder.WriteVersion("appliname=A\r\n");
    UseLanguage("English.lng");
    lib = folder.dir.Path() + "lib/";
    folder.dir.Write("lib/library.plb", kLibrary);
    folder.dir.Write("lib/magazine/spring.pmg",
                     "Name=Spring\r\nFile.Article=spring.txt\r\nFile.Destination=spring.html\r\n");
    folder.dir.Write("lib/cover.html", "");
    folder.dir.Write("lib/page.html", "");
    folder.dir.Write("lib/office/spring.txt", "");
    folder.Start({lib + "library.plb"});
    ASSERT_TRUE(folder.Show());
    grid = FrmMain->GdValidArguments;
  }

  void UseLanguage(const char* file) {
    folder.dir.Write("test.lng", ReadBytes(std::string(PWB_APPDIR "/") + file));
  }

  // The tip that the grid shows under the pointer at the cell.
  QString TipAt(int column, int row) {
    QWidget* viewport = grid->viewport();
    const QPoint point = grid->visualRect(grid->model()->index(row, column)).center();
    QHelpEvent help(QEvent::ToolTip, point, viewport->mapToGlobal(point));
    // Qt takes the event only when the cell has a tip; a tip shown before fades out slowly.
    return QApplication::sendEvent(viewport, &help) && help.isAccepted() ? QToolTip::text()
                                                                         : QString();
  }

  Corner CornerOf(int row, const QColor& color) {
    const QRect cell = grid->visualRect(grid->model()->index(row, 5));
    const QImage picture = grid->viewport()->grab().toImage();
    // Just inside the corner, on the triangle's edge, and inside it.
    const QColor edge = picture.pixelColor(cell.right() - 3, cell.top());
    const QColor inside = picture.pixelColor(cell.right() - 2, cell.top() + 2);
    if (!color.isValid() || edge != color) return Corner::None;
    return inside == color ? Corner::Filled : Corner::Outline;
  }

  Look LookOf(int row) {
    const QColor color = grid->CellColor(5, row);
    EXPECT_EQ(grid->CellColor(4, row), color) << row;
    const QString tip = TipAt(5, row);
    EXPECT_EQ(TipAt(4, row), tip) << row;
    return {color, CornerOf(row, color), tip.section(QLatin1Char('\n'), -1).toStdString()};
  }

  std::map<int, Look> Looks() {
    std::map<int, Look> looks;
    for (int row : {1, 2, 3, 4, 5, 7, 8}) looks[row] = LookOf(row);
    return looks;
  }

  void ActivateAgain() {
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    FrmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FrmMain));
  }

  ProgramStart folder;
  std::string lib;
  StringGrid* grid = nullptr;
};

const Look kThere{QColor(), Corner::None, "The file is there."};
const Look kMissingFile{kMissing, Corner::Filled,
                        "There is no such file: building this magazine will fail."};
const Look kFolderToCreate{kCreated, Corner::Outline,
                           "The folder is not there yet: building this magazine creates it."};
// The page is built all the same, and links to the style sheet that is not there.
const Look kStyleSheetMissing{
    kUnstyled, Corner::Outline,
    "There is no such style sheet: the magazine builds, but its page will lack this style."};
const Look kNoStyleSheet{QColor(), Corner::None,
                         "No level names this style sheet: the engine builds without it."};

TEST_F(GridMarks, MarkWhatIsMissingAndFollowTheLocationAndTheFileSystem) {
  const std::map<int, Look> underDefault = {
      {1, kMissingFile},  {2, kThere},          {3, kThere},
      {4, kMissingFile},  {5, kFolderToCreate}, {7, kStyleSheetMissing},
      {8, kNoStyleSheet},
  };
  EXPECT_EQ(Looks(), underDefault);
  // The tip names the whole path as the file system spells it.
  EXPECT_EQ(TipAt(5, 1).toStdString(),
            lib + "dic/dictionary.txt\nThere is no such file: building this magazine will fail.");
  EXPECT_EQ(TipAt(5, 5).section('\n', 0, 0).toStdString(), lib + "public/spring.html");
  // The texts stay as they are.
  EXPECT_EQ(grid->Cell(5, 1), "dic\\dictionary.txt");
  EXPECT_EQ(grid->Cell(4, 5), "public\\");

  // Under Office the article is found in the location's folder, at once.
  ComboBox* box = FrmMain->CbLocation;
  box->showPopup();
  QAbstractItemView* list = box->view();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(1, 0)).center());
  ASSERT_EQ(FrmMain->CurrentLocation->Name, "Office");
  std::map<int, Look> underOffice = underDefault;
  underOffice[4] = kThere;
  EXPECT_EQ(Looks(), underOffice);
  EXPECT_EQ(TipAt(5, 4).toStdString(), lib + "office/spring.txt\nThe file is there.");

  // Files made meanwhile, in the editor or elsewhere, show when the user comes back.
  folder.dir.Write("lib/dic/dictionary.txt", "");
  folder.dir.Write("lib/public/layout.css", "");
  EXPECT_EQ(Looks(), underOffice);
  ActivateAgain();
  underOffice[1] = kThere;
  underOffice[5] = {QColor(), Corner::None,
                    "The folder is there; building writes the file into it."};
  underOffice[7] = kThere;
  EXPECT_EQ(Looks(), underOffice);
}

// What a cell's colour and corner tell is read out with it, in the words of its tip, and the
// headings are read as headings, once, in the words they are drawn with.
TEST_F(GridMarks, AssistiveToolsReadTheMarksWithTheirCellsAndTheHeadingsAsHeadings) {
  QAccessible::setActive(true);
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->tableInterface(), nullptr);
  const auto only = [](const QList<QAccessibleInterface*>& headers) {
    // A header cell is made for the asker; its id hands it to Qt's cache, which frees it.
    for (QAccessibleInterface* header : headers) QAccessible::uniqueId(header);
    return headers.size() == 1 ? headers.front()->text(QAccessible::Name).toStdString()
                               : std::to_string(headers.size()) + " headers";
  };
  // A missing file, a folder to be made and a missing style sheet, and the headings of each.
  const struct {
    int column;
    int row;
    const char* columnHeading;
    const char* rowHeading;
  } marked[] = {{5, 1, "File name", "Dictionary"},
                {4, 5, "Folder", "Output"},
                {5, 7, "File name", "Layout CSS"}};
  for (const auto& m : marked) {
    SCOPED_TRACE(m.rowHeading);
    QAccessibleInterface* cell = table->tableInterface()->cellAt(m.row, m.column);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), grid->Cell(m.column, m.row));
    EXPECT_FALSE(TipAt(m.column, m.row).isEmpty());
    EXPECT_EQ(cell->text(QAccessible::Description).toStdString(),
              TipAt(m.column, m.row).toStdString());
    EXPECT_EQ(only(cell->tableCellInterface()->columnHeaderCells()), m.columnHeading);
    EXPECT_EQ(only(cell->tableCellInterface()->rowHeaderCells()), m.rowHeading);
  }

  std::vector<std::string> columnHeadings;
  std::vector<std::string> rowHeadings;
  std::set<std::string> cellTexts;
  for (int i = 0; i < table->childCount(); ++i) {
    QAccessibleInterface* child = table->child(i);
    const std::string name = child->text(QAccessible::Name).toStdString();
    if (child->role() == QAccessible::ColumnHeader) columnHeadings.push_back(name);
    if (child->role() == QAccessible::RowHeader) rowHeadings.push_back(name);
    if (child->role() == QAccessible::Cell) cellTexts.insert(name);
    // A source column's heading tells what its marks mean, as its tip does.
    if (child->role() == QAccessible::ColumnHeader && name == "Li") {
      EXPECT_EQ(child->text(QAccessible::Description).toStdString(), TipAt(1, 0).toStdString());
    }
  }
  EXPECT_EQ(columnHeadings,
            (std::vector<std::string>{"", "Li", "Lo", "Ma", "Folder", "File name"}));
  EXPECT_EQ(rowHeadings,
            (std::vector<std::string>{"", "Dictionary", "Cover", "Page", "Article", "Output",
                                      "Location", "Layout CSS", "Design CSS"}));
  // Nor are they read again as cells.
  cellTexts.erase(std::string());
  for (const std::vector<std::string>* headings : {&columnHeadings, &rowHeadings})
    for (const std::string& heading : *headings)
      EXPECT_FALSE(cellTexts.contains(heading)) << heading;
  QAccessible::setActive(false);
}

TEST_F(GridMarks, AFileThatNoLevelNamesIsMarkedAsMissing) {
  FrmMain->Library->SetDefaultCover("");
  ActivateAgain();
  EXPECT_EQ(LookOf(2), (Look{kMissing, Corner::Filled,
                             "No level names this file: building this magazine will be refused."}));
  EXPECT_EQ(grid->Cell(5, 2), "");
}

// With no destination folder at any level the library's folder takes the pages and the style
// sheets in it: the folder cells stay empty, without parentheses.
TEST_F(GridMarks, ADestinationFolderThatNoLevelNamesIsTheLibrarysFolder) {
  FrmMain->Library->SetDefaultDestinationDir("");
  folder.dir.Write("lib/layout.css", "");
  ActivateAgain();
  for (int row : {5, 7}) EXPECT_EQ(grid->Cell(4, row), "") << row;
  EXPECT_EQ(TipAt(5, 5).toStdString(),
            lib + "spring.html\nThe folder is there; building writes the file into it.");
  EXPECT_EQ(LookOf(7), kThere);
  EXPECT_EQ(TipAt(5, 7).section('\n', 0, 0).toStdString(), lib + "layout.css");
}

TEST_F(GridMarks, HeadingsAndMarksExplainThemselvesInBothLanguages) {
  struct Case {
    const char* file;
    std::vector<const char*> headings;
    const char* folderFromLibrary;
    const char* fileFromMagazine;
    const char* styleSheetMissing;
  } cases[] = {
      {"English.lng",
       {"Library: d here", "Location: d here", "Magazine: d here"},
       "d: the folder comes from the library's defaults.",
       "f: the file name comes from the magazine.",
       "There is no such style sheet: the magazine builds, but its page will lack this style."},
      {"Japanese.lng",
       {"ライブラリ: ここの d は", "ロケーション: ここの d は", "マガジン: ここの d は"},
       "d: フォルダはライブラリの既定値から来ています。",
       "f: ファイル名はマガジンから来ています。",
       "このスタイルシートはありません。"
       "マガジンは生成されますが、ページにはこのスタイルが付きません。"},
  };
  for (const Case& c : cases) {
    UseLanguage(c.file);
    folder.startup.reset();
    folder.Start({lib + "library.plb"});
    ASSERT_TRUE(folder.Show());
    grid = FrmMain->GdValidArguments;
    for (int column = 1; column <= 3; ++column) {
      EXPECT_TRUE(TipAt(column, 0).startsWith(QString::fromUtf8(c.headings[column - 1])))
          << c.file << " " << TipAt(column, 0).toStdString();
    }
    // Row 5: the folder from the library ("d"), the file name from the magazine ("f").
    ASSERT_EQ(grid->Cell(1, 5), "d");
    EXPECT_EQ(TipAt(1, 5), QString::fromUtf8(c.folderFromLibrary)) << c.file;
    EXPECT_EQ(TipAt(3, 5), QString::fromUtf8(c.fileFromMagazine)) << c.file;
    // An empty mark cell explains nothing.
    EXPECT_EQ(TipAt(2, 5), QString()) << c.file;
    EXPECT_EQ(TipAt(5, 7).section(QLatin1Char('\n'), -1), QString::fromUtf8(c.styleSheetMissing))
        << c.file;
  }
  // A cell with "d,f" explains both.
  EXPECT_EQ(grid->Cell(1, 7), "d,f");
  EXPECT_EQ(TipAt(1, 7), QString::fromUtf8("d: フォルダはライブラリの既定値から来ています。\n"
                                           "f: ファイル名はライブラリの既定値から来ています。"));
}

// The grid keeps its light background under a dark desktop palette, and every mark's colour
// reads on it as text does.
TEST_F(GridMarks, EveryMarksColourReadsOnTheGridUnderADarkPalette) {
  struct KeepPalette {
    QPalette saved = QApplication::palette();
    ~KeepPalette() { QApplication::setPalette(saved); }
  } keep;
  QApplication::setPalette(DarkPalette());
  folder.startup.reset();
  folder.Start({lib + "library.plb"});
  ASSERT_TRUE(folder.Show());
  grid = FrmMain->GdValidArguments;
  std::set<QRgb> colors;
  for (const auto& [row, look] : Looks()) {
    if (!look.color.isValid()) continue;
    colors.insert(look.color.rgb());
    EXPECT_GE(Contrast(look.color, grid->palette().color(QPalette::Base)), 4.5) << row;
  }
  // The error, the notice and the warning.
  EXPECT_EQ(colors.size(), 3u);
}

TEST_F(GridMarks, ClicksOnTheGridSelectAndFocusNothing) {
  QWidget* viewport = grid->viewport();
  const QPoint cell = grid->visualRect(grid->model()->index(4, 5)).center();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, cell);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, cell);
  EXPECT_EQ(grid->currentRow(), 0);
  EXPECT_EQ(grid->currentColumn(), 0);
  EXPECT_TRUE(grid->selectedItems().isEmpty());
  EXPECT_FALSE(grid->hasFocus());
}

}  // namespace
