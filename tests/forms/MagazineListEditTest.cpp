#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>

#include "FileSizeLimit.h"
#include "ProgramStart.h"
#include "WhileModal.h"
#include "documents/ULibraryReader.h"
#include "documents/UMagazineReader.h"
#include "forms/controls/ComboBox.h"
#include "forms/controls/ListBox.h"
#include "forms/main/UFrmMain.h"
#include "forms/settings/UFrmNewMagazine.h"
#include "forms/settings/UFrmUpdateMagazine.h"

namespace {

using Texts = std::vector<std::string>;

// The "File.Magazine" lines of a saved library, in order.
Texts StoredMagazines(const std::string& text) {
  Texts names;
  const std::string key = "File.Magazine=";
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    if (text.compare(start, key.size(), key) == 0)
      names.push_back(text.substr(start + key.size(), end - start - key.size()));
  }
  return names;
}

class MagazineListEdit : public testing::Test {
 protected:
  // The library's own keys follow its magazines.
  void Open(const Texts& magazines, const std::string& libraryKeys = std::string()) {
    program.WriteVersion("");
    std::string library = "Name=Lib\r\nDir.Magazine=magazine\\\r\n";
    for (const std::string& name : magazines) {
      library += "File.Magazine=" + name + ".pmg\r\n";
      program.dir.Write("lib/magazine/" + name + ".pmg",
                        "Name=" + name + "\r\nFile.Article=" + name + ".txt\r\n");
    }
    library += libraryKeys;
    program.dir.Write("lib/library.plb", library);
    program.Start({LibraryPath()});
    ASSERT_TRUE(program.Show());
    FrmMain->move(0, 0);
    list = FrmMain->LsMagazine;
  }

  std::string LibraryPath() const { return program.dir.Path() + "lib/library.plb"; }
  std::string Saved() const { return program.dir.Read("lib/library.plb"); }

  Texts Entries() const {
    Texts texts;
    for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdString());
    return texts;
  }

  // The entry's menu, or the one below the entries, opened with the right button, and the item
  // clicked in it.
  void Choose(int row, QAction* item) {
    const QPoint point = row >= 0 ? list->visualItemRect(list->item(row)).center()
                                  : QPoint(10, list->viewport()->height() - 5);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, point);
    QMenu* menu = row >= 0 ? FrmMain->PopLsMagazine : FrmMain->PopLsMagazine2;
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  }

  // Answers the modal dialogs that come up next, in order; a dialog without an answer is
  // closed and fails the test.
  void Answer(std::deque<std::function<void(QWidget*)>> answers) {
    answers_ = std::move(answers);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr || !dialog->isVisible()) return;
      if (answers_.empty()) {
        ADD_FAILURE() << "unexpected dialog " << dialog->objectName().toStdString();
        dialog->close();
        return;
      }
      shown.push_back(dialog->objectName().toStdString());
      auto answer = std::move(answers_.front());
      answers_.pop_front();
      answer(dialog);
    });
    poll_.start(10);
  }

  static std::function<void(QWidget*)> TypeName(const char* name) {
    return [name](QWidget*) {
      QTest::keyClicks(FrmNewMagazine->EdFileName, name);
      QTest::keyClick(FrmNewMagazine->EdFileName, Qt::Key_Return);
    };
  }
  static void Escape(QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }
  static void Confirm(QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); }

  // Picks the position from the list of the shown chooser with the mouse.
  static void Pick(int position) {
    ComboBox* chooser = FrmMain->CbListMagazine;
    chooser->showPopup();
    QAbstractItemView* view = chooser->view();
    // A press soon after the one that opened the list would count as a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QPoint point = view->visualRect(view->model()->index(position, 0)).center();
    QTest::mouseMove(view->viewport(), point);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
  }

  ProgramStart program;
  ListBox* list = nullptr;
  Texts shown;

 private:
  QTimer poll_;
  std::deque<std::function<void(QWidget*)>> answers_;
};

TEST_F(MagazineListEdit, AppendToAnEmptyListAndInsertBeforeTheFirst) {
  Open({});
  Answer({TypeName("news"), Confirm, TypeName("early"), Confirm});
  Choose(-1, FrmMain->main_pop_append2);
  EXPECT_EQ(Entries(), (Texts{"news.pmg"}));
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(FrmMain->CurrentMagazine, FrmMain->Library->GetMagazine(0));
  EXPECT_EQ(FrmMain->EdMagazine->text(), "news.pmg");
  EXPECT_EQ(StoredMagazines(Saved()), (Texts{"news.pmg"}));

  Choose(0, FrmMain->main_pop_insert);
  EXPECT_EQ(Entries(), (Texts{"early.pmg", "news.pmg"}));
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(FrmMain->EdMagazine->text(), "early.pmg");
  EXPECT_EQ(StoredMagazines(Saved()), (Texts{"early.pmg", "news.pmg"}));
  // Each added magazine got its settings dialog, whose OK wrote its file.
  EXPECT_EQ(shown,
            (Texts{"FrmNewMagazine", "FrmUpdateMagazine", "FrmNewMagazine", "FrmUpdateMagazine"}));
  for (const char* file : {"news.pmg", "early.pmg"})
    EXPECT_TRUE(std::filesystem::exists(program.dir.Path() + "lib/magazine/" + file)) << file;
}

// Esc or Cancel in the settings of the magazine being added takes the whole addition back: no
// entry, no file, the library as it was; for a new file, one that is there, and a second entry.
TEST_F(MagazineListEdit, CancellingTheAddedMagazinesSettingsAddsNothing) {
  Open({"A"});
  program.dir.Write("lib/magazine/B.pmg", "Name=B\r\n");
  const std::string before = Saved();
  const std::pair<const char*, std::function<void(QWidget*)>> ways[] = {
      {"Esc", Escape},
      {"Cancel",
       [](QWidget*) {
         QTest::mouseClick(FrmUpdateMagazine->Button("upmag_bt_cancel"), Qt::LeftButton);
       }},
  };
  for (const auto& [way, cancel] : ways) {
    for (const char* name : {"fresh", "B", "A"}) {
      SCOPED_TRACE(std::string(way) + ", " + name);
      shown.clear();
      // The second entry of A is asked about first.
      program.ui.answers = {true};
      Answer({TypeName(name), cancel});
      Choose(0, FrmMain->main_pop_append);
      EXPECT_EQ(shown, (Texts{"FrmNewMagazine", "FrmUpdateMagazine"}));
      EXPECT_EQ(Entries(), (Texts{"A"}));
      EXPECT_EQ(Saved(), before);
      EXPECT_EQ(FrmMain->CurrentMagazine, FrmMain->Library->GetMagazine(0));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(program.dir.Path() + "lib/magazine/fresh.pmg"));
  EXPECT_EQ(program.dir.Read("lib/magazine/B.pmg"), "Name=B\r\n");
  EXPECT_TRUE(program.ui.Messages().empty());
}

TEST_F(MagazineListEdit, ACancelledDialogChangesNothing) {
  Open({"A"});
  const std::string before = Saved();
  Answer({Escape});
  Choose(0, FrmMain->main_pop_append);
  EXPECT_EQ(Entries(), (Texts{"A"}));
  EXPECT_EQ(Saved(), before);
}

TEST_F(MagazineListEdit, DeleteSelectsTheFollowingOrTheNewLastEntry) {
  Open({"A", "B", "C"});
  Choose(1, FrmMain->main_pop_delete);
  EXPECT_EQ(Entries(), (Texts{"A", "C"}));
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(FrmMain->EdMagazine->text(), "C");
  EXPECT_EQ(StoredMagazines(Saved()), (Texts{"A.pmg", "C.pmg"}));

  Choose(1, FrmMain->main_pop_delete);
  EXPECT_EQ(Entries(), (Texts{"A"}));
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(FrmMain->EdMagazine->text(), "A");

  // The only entry: nothing is current or shown any more, and the magazine commands rest.
  Choose(0, FrmMain->main_pop_delete);
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(FrmMain->CurrentMagazine, nullptr);
  EXPECT_EQ(FrmMain->EdMagazine->text(), "");
  EXPECT_FALSE(FrmMain->main_bt_execute_magazine->isEnabled());
  EXPECT_TRUE(StoredMagazines(Saved()).empty());
  // The magazines' own files stay.
  EXPECT_TRUE(std::filesystem::exists(program.dir.Path() + "lib/magazine/B.pmg"));
}

TEST_F(MagazineListEdit, UpAndDownMoveTheSelectedMagazineAndNothingAtTheEnds) {
  Open({"A", "B", "C"});
  Choose(2, FrmMain->main_pop_up);
  EXPECT_EQ(Entries(), (Texts{"A", "C", "B"}));
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(FrmMain->EdMagazine->text(), "C");
  EXPECT_EQ(StoredMagazines(Saved()), (Texts{"A.pmg", "C.pmg", "B.pmg"}));

  const std::string before = Saved();
  std::filesystem::remove(LibraryPath());
  Choose(0, FrmMain->main_pop_up);
  Choose(2, FrmMain->main_pop_down);
  EXPECT_FALSE(std::filesystem::exists(LibraryPath()));  // not written
  EXPECT_EQ(Entries(), (Texts{"A", "C", "B"}));
  EXPECT_TRUE(program.ui.Messages().empty());
  program.dir.Write("lib/library.plb", before);

  Choose(0, FrmMain->main_pop_down);
  EXPECT_EQ(Entries(), (Texts{"C", "A", "B"}));
  EXPECT_EQ(list->currentRow(), 1);
}

TEST_F(MagazineListEdit, TheChooserMovesAnEntryToThePositionPicked) {
  Open({"A", "B", "C", "D", "E"});
  Choose(0, FrmMain->main_pop_goto);
  ComboBox* chooser = FrmMain->CbListMagazine;
  ASSERT_TRUE(chooser->isVisible());
  EXPECT_EQ(chooser->geometry(), list->visualItemRect(list->item(0)));
  EXPECT_EQ(chooser->currentIndex(), 0);
  Pick(3);
  EXPECT_FALSE(chooser->isVisible());
  EXPECT_EQ(Entries(), (Texts{"B", "C", "D", "A", "E"}));
  EXPECT_EQ(list->currentRow(), 3);
  EXPECT_EQ(StoredMagazines(Saved()), (Texts{"B.pmg", "C.pmg", "D.pmg", "A.pmg", "E.pmg"}));
  EXPECT_EQ(Saved(),
            "Name=Lib\r\nDir=Magazine\r\nDir.Magazine=magazine\\\r\nFile=Magazine\r\n"
            "File.Magazine=B.pmg\r\nFile.Magazine=C.pmg\r\nFile.Magazine=D.pmg\r\n"
            "File.Magazine=A.pmg\r\nFile.Magazine=E.pmg\r\n"
            // The empty nodes of the settings that the grid looked up.
            "Default=File\r\nDefault.File=Dictionary\r\nDefault.File=Cover\r\n"
            "Default.File=Page\r\nDefault.File=LayoutCSS\r\nDefault.File=DesignCSS\r\n"
            "Default=Dir\r\nDefault.Dir=Article\r\nDefault.Dir=Destination\r\n");

  // A click into the list abandons a choice.
  const std::string before = Saved();
  Choose(1, FrmMain->main_pop_goto);
  ASSERT_TRUE(chooser->isVisible());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(4)).center());
  EXPECT_FALSE(chooser->isVisible());
  EXPECT_EQ(Entries(), (Texts{"B", "C", "D", "A", "E"}));
  EXPECT_EQ(Saved(), before);

  // So does a keystroke in it, which writes nothing.
  std::filesystem::remove(LibraryPath());
  Choose(3, FrmMain->main_pop_goto);
  ASSERT_TRUE(chooser->isVisible());
  QTest::keyClick(chooser->lineEdit(), Qt::Key_X);
  EXPECT_FALSE(chooser->isVisible());
  EXPECT_EQ(Entries(), (Texts{"B", "C", "D", "A", "E"}));
  EXPECT_FALSE(std::filesystem::exists(LibraryPath()));
  EXPECT_TRUE(program.ui.Messages().empty());
}

// A second entry of a file is asked about, No being the default: No leaves the dialog open for
// another name, Yes adds the entry.
TEST_F(MagazineListEdit, AListedFileIsAddedAgainOnlyWhenTheUserSaysYes) {
  program.dir.Write("test.lng", "[Message]\r\nnewmag_ask_listed=%s (%s) again?\r\n");
  Open({"A"});
  const std::string before = Saved();
  program.ui.answers = {false};
  Answer({TypeName("A"), Escape});
  Choose(0, FrmMain->main_pop_append);
  ASSERT_EQ(program.ui.shown.size(), 1u);
  EXPECT_EQ(program.ui.shown[0].kind, "yesno-default-no");
  EXPECT_EQ(program.ui.shown[0].text, program.dir.Path() + "lib/magazine/A.pmg (A) again?");
  EXPECT_EQ(shown, (Texts{"FrmNewMagazine", "FrmNewMagazine"}));  // still open after No
  EXPECT_EQ(Entries(), (Texts{"A"}));
  EXPECT_EQ(Saved(), before);

  program.ui.answers = {true};
  Answer({TypeName("A"), Confirm});
  Choose(0, FrmMain->main_pop_append);
  ASSERT_EQ(Entries(), (Texts{"A", "A"}));
  EXPECT_EQ(FrmMain->Library->GetMagazine(0), FrmMain->Library->GetMagazine(1));
  EXPECT_EQ(StoredMagazines(Saved()), (Texts{"A.pmg", "A.pmg"}));
}

// A file that cannot be read is reported when OK is pressed; Esc afterwards adds nothing and says
// nothing more.
TEST_F(MagazineListEdit, EscapeAfterARefusedFileAddsNothing) {
  Open({"A"});
  std::filesystem::create_directories(program.dir.Path() + "lib/magazine/folder.pmg");
  const std::string before = Saved();
  Answer({TypeName("folder"), Escape});
  Choose(0, FrmMain->main_pop_append);
  EXPECT_EQ(shown, (Texts{"FrmNewMagazine", "FrmNewMagazine"}));
  ASSERT_EQ(program.ui.Messages().size(), 1u);
  EXPECT_NE(program.ui.Messages()[0].find("folder.pmg"), std::string::npos);
  EXPECT_EQ(Entries(), (Texts{"A"}));
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(FrmMain->CurrentMagazine, FrmMain->Library->GetMagazine(0));
}

// A magazine in a subfolder of the magazine folder is stored with that folder, so that the
// library opened again finds it.
TEST_F(MagazineListEdit, AMagazineInASubfolderIsFoundAgainAfterReopening) {
  Open({"A"});
  program.dir.Write("lib/magazine/sub/news.pmg", "Name=Sub news\r\n");
  Answer({TypeName("sub\\news"), Confirm});
  Choose(0, FrmMain->main_pop_append);
  EXPECT_EQ(StoredMagazines(Saved()), (Texts{"A.pmg", "sub\\news.pmg"}));
  FrmMain->OpenLibraryFile(LibraryPath());
  EXPECT_EQ(Entries(), (Texts{"A", "Sub news"}));
}

// A change that cannot be saved is reported, the file stays whole, and the list shows what the
// file holds.
TEST_F(MagazineListEdit, AFailedSaveIsReportedAndTheListKeepsTheFilesOrder) {
  Open({"A", "B"});
  const std::string before = Saved();
  {
    FileSizeLimit limit;
    Choose(1, FrmMain->main_pop_up);
  }
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(program.ui.Messages().size(), 1u);
  EXPECT_EQ(Entries(), (Texts{"A", "B"}));
  EXPECT_EQ(FrmMain->CurrentMagazine, FrmMain->Library->GetMagazine(1));
}

// The highlighted entry, the magazine shown and the magazine the commands act on are one, also
// after a change that could not be saved (taken back) and after one that found the file changed
// by another program (the user keeps that file, which is read again).
struct HighlightCase {
  const char* name;
  QAction* TFrmMain::*command;
  int row;
  bool changedElsewhere;
  Texts entries;  // the list afterwards
  const char* current;
  const char* typed = nullptr;  // the new magazine's name, for insert
  int position = -1;            // the position picked, for the chooser
};

void PrintTo(const HighlightCase& c, std::ostream* os) { *os << c.name; }

class ListHighlight : public MagazineListEdit, public testing::WithParamInterface<HighlightCase> {};

TEST_P(ListHighlight, IsTheCurrentMagazineAfterAChangeThatDidNotStand) {
  const HighlightCase& c = GetParam();
  Open({"A", "B", "C"});
  // The entry to act on is made current first, away from the first one.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(c.row)).center());
  // A new magazine's settings are confirmed before its entry meets the library.
  if (c.typed != nullptr) Answer({TypeName(c.typed), Confirm});
  const auto act = [&] {
    Choose(c.row, FrmMain->*c.command);
    if (c.position >= 0) Pick(c.position);
  };
  if (c.changedElsewhere) {
    program.dir.Write("lib/library.plb",
                      "Name=Lib\r\nDir.Magazine=magazine\\\r\nFile.Magazine=C.pmg\r\n"
                      "File.Magazine=B.pmg\r\nFile.Magazine=A.pmg\r\n; changed elsewhere\r\n");
    program.ui.answers = {false};
    act();
  } else {
    FileSizeLimit limit;
    act();
  }
  EXPECT_EQ(Entries(), c.entries);
  ASSERT_EQ(list->selectedItems().size(), 1);
  const int row = list->row(list->selectedItems().front());
  EXPECT_EQ(list->item(row)->text().toStdString(), c.current);
  EXPECT_EQ(FrmMain->CurrentMagazine, FrmMain->Library->GetMagazine(row));
  EXPECT_EQ(FrmMain->EdMagazine->text().toStdString(), c.current);
}

const Texts kKept = {"A", "B", "C"};
const Texts kReadAgain = {"C", "B", "A"};

INSTANTIATE_TEST_SUITE_P(
    MagazineListEdit, ListHighlight,
    testing::Values(
        HighlightCase{"UpNotSaved", &TFrmMain::main_pop_up, 2, false, kKept, "C"},
        HighlightCase{"DownNotSaved", &TFrmMain::main_pop_down, 1, false, kKept, "B"},
        HighlightCase{"DeleteNotSaved", &TFrmMain::main_pop_delete, 1, false, kKept, "B"},
        HighlightCase{"ChooserNotSaved", &TFrmMain::main_pop_goto, 1, false, kKept, "B", nullptr,
                      0},
        HighlightCase{"UpReadAgain", &TFrmMain::main_pop_up, 2, true, kReadAgain, "C"},
        HighlightCase{"DownReadAgain", &TFrmMain::main_pop_down, 1, true, kReadAgain, "C"},
        HighlightCase{"DeleteReadAgain", &TFrmMain::main_pop_delete, 1, true, kReadAgain, "C"},
        HighlightCase{"InsertReadAgain", &TFrmMain::main_pop_insert, 1, true, kReadAgain, "C",
                      "new"},
        HighlightCase{"ChooserReadAgain", &TFrmMain::main_pop_goto, 1, true, kReadAgain, "C",
                      nullptr, 2}),
    [](const testing::TestParamInfo<HighlightCase>& param) {
      return std::string(param.param.name);
    });

// A move over entries between, through the chooser, that cannot be saved: every entry goes back
// to where the file has it.
TEST_F(MagazineListEdit, AFailedMoveOverSeveralEntriesIsUndoneWhole) {
  Open({"A", "B", "C", "D"});
  const std::string before = Saved();
  Choose(0, FrmMain->main_pop_goto);
  ComboBox* chooser = FrmMain->CbListMagazine;
  ASSERT_TRUE(chooser->isVisible());
  chooser->showPopup();
  QAbstractItemView* view = chooser->view();
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  const QPoint point = view->visualRect(view->model()->index(3, 0)).center();
  QTest::mouseMove(view->viewport(), point);
  {
    FileSizeLimit limit;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
  }
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(program.ui.Messages().size(), 1u);
  EXPECT_EQ(Entries(), (Texts{"A", "B", "C", "D"}));
}

// Each entry's mark and tip of its last build stay with its magazine through every change of the
// list, and a magazine added meanwhile shows that it was never built.
TEST_F(MagazineListEdit, BuildMarksFollowTheirMagazines) {
  program.dir.Write(
      "PelorinWebBuilder.ini",
      "[PelorinWebBuilder]\r\nLang=test.lng\r\nPerlPath=/bin/sh\r\nEngine=engine.sh\r\n");
  // The engine fails on B's article alone.
  program.dir.Write("engine.sh",
                    "if [ \"$1\" = -version ]; then echo 'engine 1.0'; exit 0; fi\n"
                    "case \"$4\" in *B.txt) echo broke; exit 1;; esac\n");
  program.dir.Write("test.lng",
                    "[Message]\r\nmain_tip_built=built %s\r\nmain_tip_failed=failed %s\r\n"
                    "main_tip_notbuilt=notbuilt\r\n");
  const std::string keys =
      "Default.File.Dictionary=d.txt\r\nDefault.File.Cover=c.html\r\nDefault.File.Page=p.html\r\n"
      "Default.Dir.Article=article\\\r\nDefault.Dir.Destination=public\\\r\n"
      "Location=Office\r\n";
  Open({"A", "B", "C"}, keys);
  // The first word of each entry's tip, and whether its mark has that result's colour.
  std::map<std::string, QColor> colors;
  const auto marks = [&] {
    Texts entries;
    for (int row = 0; row < list->count(); ++row) {
      const QListWidgetItem* item = list->item(row);
      const std::string result = item->toolTip().section(' ', 0, 0).toStdString();
      const QImage mark = item->icon().pixmap(8, 8).toImage();
      const QColor color = mark.isNull() ? QColor() : mark.pixelColor(4, 4);
      if (!colors.contains(result)) colors[result] = color;
      entries.push_back(
          item->text().toStdString() + " " + result +
          (colors[result] == color ? "" : " (mark " + color.name().toStdString() + ")"));
    }
    return entries;
  };
  EXPECT_EQ(marks(), (Texts{"A notbuilt", "B notbuilt", "C notbuilt"}));
  QTest::mouseClick(FrmMain->main_bt_execute_library, Qt::LeftButton);
  EXPECT_EQ(marks(), (Texts{"A built", "B failed", "C built"}));
  ASSERT_EQ(colors.size(), 3u);
  EXPECT_NE(colors["built"], colors["failed"]);
  EXPECT_NE(colors["failed"], colors["notbuilt"]);
  {
    // Read out, each entry tells its last result, as its tip does. Qt keeps the entries it hands
    // out by row, and with no assistive tool there tells them of no change: they are read
    // before the list changes again.
    QAccessible::setActive(true);
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(heard, nullptr);
    ASSERT_EQ(heard->childCount(), list->count());
    for (int row = 0; row < list->count(); ++row) {
      EXPECT_EQ(heard->child(row)->role(), QAccessible::ListItem);
      EXPECT_EQ(heard->child(row)->text(QAccessible::Description).toStdString(),
                list->item(row)->toolTip().toStdString());
    }
    QAccessible::setActive(false);
  }

  Choose(1, FrmMain->main_pop_up);
  EXPECT_EQ(marks(), (Texts{"B failed", "A built", "C built"}));
  Choose(0, FrmMain->main_pop_down);
  EXPECT_EQ(marks(), (Texts{"A built", "B failed", "C built"}));
  Choose(0, FrmMain->main_pop_goto);
  Pick(2);
  EXPECT_EQ(marks(), (Texts{"B failed", "C built", "A built"}));
  Answer({TypeName("D"), Confirm});
  Choose(-1, FrmMain->main_pop_append2);
  EXPECT_EQ(marks(), (Texts{"B failed", "C built", "A built", "D.pmg notbuilt"}));
  Choose(1, FrmMain->main_pop_delete);
  EXPECT_EQ(marks(), (Texts{"B failed", "A built", "D.pmg notbuilt"}));
  {
    // Taken back: the entries are where they were, and so are their marks.
    FileSizeLimit limit;
    Choose(1, FrmMain->main_pop_up);
  }
  EXPECT_EQ(program.ui.Messages().size(), 3u);  // B's failure, the run's summary, the save
  EXPECT_EQ(marks(), (Texts{"B failed", "A built", "D.pmg notbuilt"}));

  // Another location, where nothing was built, and back.
  PickLocation(1);
  ASSERT_EQ(FrmMain->CurrentLocation->Name, "Office");
  EXPECT_EQ(marks(), (Texts{"B notbuilt", "A notbuilt", "D.pmg notbuilt"}));
  PickLocation(0);
  EXPECT_EQ(marks(), (Texts{"B failed", "A built", "D.pmg notbuilt"}));

  // Read again: another program reordered the file, and the user keeps its change.
  program.dir.Write("lib/library.plb",
                    "Name=Lib\r\nDir.Magazine=magazine\\\r\n"
                    "File.Magazine=D.pmg\r\nFile.Magazine=A.pmg\r\n"
                    "File.Magazine=B.pmg\r\n" +
                        keys);
  program.ui.answers = {false};
  Choose(0, FrmMain->main_pop_down);
  EXPECT_EQ(marks(), (Texts{"D.pmg notbuilt", "A built", "B failed"}));
}

}  // namespace
