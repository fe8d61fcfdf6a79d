// The main window on library files that cannot be read, hold names too long to lay out, or
// change under it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "ProgramStart.h"
#include "documents/ULibraryReader.h"
#include "documents/UMagazineReader.h"
#include "documents/UTreeIniFile.h"
#include "forms/controls/ListBox.h"
#include "forms/controls/StringGrid.h"
#include "forms/main/UFrmMain.h"
#include "platform/CodePage.h"

namespace {

using Texts = std::vector<std::string>;

// Entries 0, 1 and 2 of the list are, in this order, a magazine that can be read, one that cannot
// and one with a very long name.
const char* const kLibrary =
    "Name=Marks\r\nDir.Magazine=magazine\\\r\nDefault.Dir.Article=article\\\r\n"
    "Default.Dir.Destination=public\\\r\nDefault.File.Dictionary=dic.txt\r\n"
    "Default.File.Cover=cover.html\r\nDefault.File.Page=page.html\r\n"
    "File.Magazine=one.pmg\r\nFile.Magazine=two.pmg\r\nFile.Magazine=three.pmg\r\n";

class LibraryFiles : public testing::Test {
 protected:
  void SetUp() override {
    const std::string& dir = folder.dir.Path();
    // An editor and an engine that record that they ran: neither may for magazine two.
    folder.dir.Write("PelorinWebBuilder.ini",
                     "[PelorinWebBuilder]\r\nLang=test.lng\r\nEditorPath=" + dir +
                         "record.sh\r\nPerlPath=" + dir + "record.sh\r\nEngine=engine\r\n");
    // The script appends its arguments to ran.txt beside itself. It serves both as the editor and
    // as Perl, and without the execute permission it could not be started, so the missing log
    // would prove nothing.
    std::filesystem::permissions(
        folder.dir.Write("record.sh", "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/ran.txt\"\n"),
        std::filesystem::perms::owner_all);
    // Each text puts its own words around the argument, so a test can tell which message came up:
    // unreadable[...] on loading, left out[...] when a command refuses.
    folder.WriteLanguage(
        "x=y\r\n[Message]\r\nlib_error_unreadable=unreadable[%s]\r\n"
        "mag_error_unreadable=left out[%s]\r\nmag_unreadable_name=%s (unreadable)\r\n"
        "main_mag_done=done %s\r\n");
    folder.WriteVersion("appliname=A\r\n");
    folder.dir.Write("lib/library.plb", kLibrary);
    folder.dir.Write("lib/magazine/one.pmg", "Name=One\r\nFile.Article=one.txt\r\n");
    // Dots part the levels of a key, and this key has one dot more than kMaxKeyDepth. That alone
    // makes the file unreadable, though its name and article lines are in order.
    folder.dir.Write("lib/magazine/two.pmg", "Name=Two\r\nFile.Article=two.txt\r\n" +
                                                 std::string(TTreeIniFile::kMaxKeyDepth + 1, '.') +
                                                 "=deep\r\n");
    folder.dir.Write("lib/magazine/three.pmg", "Name=" + std::string(100000, 'n') + "\r\n");
  }

  // Has to be called first in each test, as the list pointer is null until the window is shown.
  void Start() {
    folder.Start({folder.dir.Path() + "lib/library.plb"});
    ASSERT_TRUE(folder.Show());
    list = FrmMain->LsMagazine;
  }
  // The click goes to the viewport, because that is where an item view takes the mouse and what
  // visualItemRect measures from.
  void ClickEntry(int index) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(index)).center());
  }
  // Reads columns 1 to 5 of rows 1 to 8 without row 6, row by row: 7 rows of 5 make the 35 cells
  // that are expected to be blank for an unreadable magazine.
  Texts Rows() const {
    Texts cells;
    for (int row = 1; row <= 8; ++row)
      for (int column = 1; column <= 5; ++column)
        if (row != 6) cells.push_back(FrmMain->GdValidArguments->Cell(column, row));
    return cells;
  }

  ProgramStart folder;
  ListBox* list = nullptr;
};

TEST_F(LibraryFiles, UnreadableMagazineIsListedMarkedAndRefusedByEveryCommand) {
  Start();
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(1)->text(), "two.pmg (unreadable)");
  ASSERT_EQ(folder.ui.Messages().size(), 1u);
  // The reason is taken from the document, so the test does not depend on its wording; that it
  // names the file is checked apart.
  const std::string reason = FrmMain->Library->GetMagazine(1)->ReadError();
  EXPECT_EQ(folder.ui.Messages()[0], "unreadable[" + reason + "]");
  EXPECT_NE(reason.find("two.pmg"), std::string::npos) << reason;

  ClickEntry(1);
  EXPECT_EQ(FrmMain->EdMagazine->text(), "two.pmg (unreadable)");
  EXPECT_EQ(Rows(), Texts(35, ""));
  folder.ui.shown.clear();
  for (QPushButton* button : {FrmMain->main_bt_edit_article, FrmMain->main_bt_edit_dictionary,
                              FrmMain->main_bt_display_destination,
                              FrmMain->main_bt_edit_destination, FrmMain->main_bt_edit_layoutcss,
                              FrmMain->main_bt_edit_designcss, FrmMain->main_bt_execute_magazine}) {
    // Emptied before each click, so every button has to bring exactly one message of its own.
    folder.ui.shown.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(folder.ui.Messages(), Texts{"left out[" + reason + "]"})
        << button->objectName().toStdString();
  }
  // The file is missing only if none of the seven buttons started the editor or the engine.
  EXPECT_FALSE(std::filesystem::exists(folder.dir.Path() + "ran.txt"));

  // The magazines beside it work as ever.
  ClickEntry(0);
  EXPECT_EQ(FrmMain->EdMagazine->text(), "One");
  EXPECT_EQ(FrmMain->GdValidArguments->Cell(5, 4), "one.txt");
}

// A widget lays out all of its text: a name of 100,000 bytes is shown cut, and stays whole in
// the list's entry and the document.
TEST_F(LibraryFiles, LongNameIsShownCutAndKeptWhole) {
  Start();
  const QString shown = list->item(2)->text();
  // The name is plain ASCII, where a byte is a character, so the limit in bytes can be compared
  // with a count of letters; the ellipsis comes on top of it.
  EXPECT_EQ(shown, QString(static_cast<qsizetype>(platform::kShownBytes), 'n') + QChar(0x2026));
  EXPECT_EQ(FrmMain->Library->MagazineList->Get(2), std::string(100000, 'n'));
  ClickEntry(2);
  EXPECT_EQ(FrmMain->EdMagazine->text(), shown);
  EXPECT_EQ(FrmMain->CurrentMagazine->GetName().size(), 100000u);
}

// Another program changed the library file, and the user keeps its version: the window shows
// the library as the file now has it.
TEST_F(LibraryFiles, LibraryKeptAfterAnotherProgramsChangeIsShownAfresh) {
  Start();
  // Written after the start, so that the file is newer than the library in memory when Save looks
  // at it.
  folder.dir.Write("lib/library.plb",
                   "Name=Theirs\r\nDir.Magazine=magazine\\\r\nFile.Magazine=one.pmg\r\n");
  folder.ui.shown.clear();
  // The No to the one question that Save brings up. The name "Mine" is then dropped, and the list
  // shrinks from three magazines to the one in the file.
  folder.ui.answers.push_back(false);
  FrmMain->Library->SetName("Mine");
  FrmMain->Library->Save();
  EXPECT_EQ(folder.ui.shown.size(), 1u);
  EXPECT_EQ(FrmMain->EdLibraryName->text(), "Theirs");
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "One");
  EXPECT_EQ(FrmMain->EdMagazine->text(), "One");
}

}  // namespace
