#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "ProgramStart.h"
#include "WhileModal.h"
#include "documents/ULibraryReader.h"
#include "documents/UMagazineReader.h"
#include "forms/controls/ListBox.h"
#include "forms/main/UFrmMain.h"
#include "forms/settings/UFrmNewMagazine.h"
#include "forms/settings/UFrmUpdateMagazine.h"

namespace {

// 表 in the code page: its second byte is a backslash.
const std::string kTable = "\x95\x5c";

TEST(NewMagazinePath, JoinsTheFoldersAndAddsTheExtensionOnlyWhereThereIsNone) {
  struct Case {
    std::string libraryDir;
    std::string magazineDir;
    std::string typed;
    std::string path;
  } cases[] = {
      {"C:\\web\\", "mag\\", "news", "C:\\web\\mag\\news.pmg"},
      {"C:\\web\\", "mag\\", "news.txt", "C:\\web\\mag\\news.txt"},
      {"C:\\web\\", "mag\\", "news.", "C:\\web\\mag\\news."},
      {"C:\\web\\", "mag\\", "sub\\news", "C:\\web\\mag\\sub\\news.pmg"},
      {"/srv/lib/", "", "news", "/srv/lib/news.pmg"},
      // A point in a folder's name is no extension of the file.
      {"/srv/lib.d/", "v1.2\\", "news", "/srv/lib.d/v1.2\\news.pmg"},
      {"/srv/lib.d/", "", "news", "/srv/lib.d/news.pmg"},
      {"/srv/", "", "c:news", "/srv/c:news.pmg"},
      // The second byte of 表 is no delimiter: "表.x" keeps its extension.
      {"/srv/", "", kTable + ".x", "/srv/" + kTable + ".x"},
      {"/srv/", "", "a.b\\" + kTable, "/srv/a.b\\" + kTable + ".pmg"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TFrmNewMagazine::MagazinePath(c.libraryDir, c.magazineDir, c.typed), c.path)
        << c.typed;
}

class NewMagazineDialog : public testing::Test {
 protected:
  void SetUp() override {
    program.WriteVersion("");
    program.dir.Write("test.lng",
                      "[Message]\r\nnewmag_fillall=fill all\r\nnewmag_error_equals=no equals\r\n"
                      "newmag_error_linebreak=no line break\r\n"
                      "newmag_error_codepage=not in %s\r\n");
    program.dir.Write("lib/library.plb", "Dir.Magazine=mag\\\r\nFile.Magazine=spring.pmg\r\n");
    program.dir.Write("lib/mag/spring.pmg", "Name=Spring\r\n");
    program.Start({program.dir.Path() + "lib/library.plb"});
    ASSERT_TRUE(program.Show());
  }

  // Shows the dialog modally and lets `user` act on it once it is up.
  static void Show(const std::function<void()>& user) {
    WhileModal(
        FrmNewMagazine, [] { FrmNewMagazine->exec(); }, user);
  }

  ProgramStart program;
};

TEST_F(NewMagazineDialog, EnterWithANameHandsBackItsDocument) {
  Show([] {
    QTest::keyClicks(FrmNewMagazine->EdFileName, "autumn");
    QTest::keyClick(FrmNewMagazine->EdFileName, Qt::Key_Return);
  });
  EXPECT_TRUE(FrmNewMagazine->Accepted);
  ASSERT_NE(FrmNewMagazine->Magazine, nullptr);
  EXPECT_EQ(FrmNewMagazine->Magazine->Dir, program.dir.Path() + "lib/mag\\");
  EXPECT_EQ(FrmNewMagazine->Magazine->FileName, "autumn.pmg");
  // Nothing is written: a new magazine's file comes with its settings.
  EXPECT_FALSE(std::filesystem::exists(program.dir.Path() + "lib/mag/autumn.pmg"));

  EXPECT_TRUE(program.ui.shown.empty());

  // A file that the list holds already is the list's document, once the user wants it twice.
  program.ui.answers = {true};
  Show([] {
    QTest::keyClicks(FrmNewMagazine->EdFileName, "spring");
    QTest::mouseClick(FrmNewMagazine->newmag_bt_ok, Qt::LeftButton);
  });
  EXPECT_EQ(FrmNewMagazine->Magazine, FrmMain->Library->GetMagazine(0));
  ASSERT_EQ(program.ui.shown.size(), 1u);
  EXPECT_EQ(program.ui.shown[0].kind, "yesno-default-no");
}

TEST_F(NewMagazineDialog, AnEmptyNameIsAskedForAndEscapeCancels) {
  // The previous showing's answer is gone at the next one.
  Show([] {
    QTest::keyClicks(FrmNewMagazine->EdFileName, "old");
    QTest::keyClick(FrmNewMagazine->EdFileName, Qt::Key_Return);
  });
  ASSERT_TRUE(FrmNewMagazine->Accepted);
  bool stayedOpen = false;
  Show([&] {
    EXPECT_EQ(FrmNewMagazine->EdFileName->text(), "");
    EXPECT_FALSE(FrmNewMagazine->Accepted);
    EXPECT_EQ(FrmNewMagazine->Magazine, nullptr);
    QTest::mouseClick(FrmNewMagazine->newmag_bt_ok, Qt::LeftButton);
    stayedOpen = FrmNewMagazine->isVisible();
    QTest::keyClick(FrmNewMagazine->EdFileName, Qt::Key_Escape);
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(program.ui.Messages(), std::vector<std::string>{"fill all"});
  EXPECT_FALSE(FrmNewMagazine->Accepted);
  EXPECT_EQ(FrmNewMagazine->Magazine, nullptr);

  // The close box leaves it unaccepted as well.
  Show([] {
    QTest::keyClicks(FrmNewMagazine->EdFileName, "typed");
    FrmNewMagazine->close();
  });
  EXPECT_FALSE(FrmNewMagazine->Accepted);
}

// A name that the library's list cannot hold as it is typed: nothing is added or saved, and the
// library reads back with its one magazine.
TEST_F(NewMagazineDialog, ANameThatTheLibraryCannotHoldIsRefusedAndTheDialogStays) {
  const std::string library = program.dir.Path() + "lib/library.plb";
  const std::string before = ReadBytes(library);
  const struct {
    const char* typed;
    const char* message;
  } refusals[] = {
      {"a=b", "no equals"},
      {"=", "no equals"},
      {"a\nb", "no line break"},
      {"a\rb.pmg", "no line break"},
      // Written as the code page holds it, the name would be "caf?.pmg".
      {"café", "not in CP932"},
      {"a=é", "not in CP932"},
  };
  // Were a name taken, the new magazine's settings would open next: closed, the test goes on.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QApplication::activeModalWidget() == FrmUpdateMagazine) FrmUpdateMagazine->reject();
  });
  closer.start(10);
  bool closed = WhileModal(
      FrmNewMagazine, [] { FrmMain->main_pop_append->trigger(); },
      [&] {
        for (const auto& r : refusals) {
          program.ui.shown.clear();
          Type(FrmNewMagazine->EdFileName, QString::fromUtf8(r.typed));
          QTest::mouseClick(FrmNewMagazine->newmag_bt_ok, Qt::LeftButton);
          EXPECT_EQ(program.ui.Messages(), std::vector<std::string>{r.message}) << r.typed;
          EXPECT_TRUE(FrmNewMagazine->isVisible()) << r.typed;
          EXPECT_EQ(QApplication::focusWidget(), FrmNewMagazine->EdFileName);
        }
        QTest::keyClick(FrmNewMagazine->EdFileName, Qt::Key_Escape);
      });
  EXPECT_TRUE(closed);
  EXPECT_FALSE(FrmNewMagazine->Accepted);
  EXPECT_EQ(FrmMain->LsMagazine->count(), 1);
  EXPECT_EQ(ReadBytes(library), before);
  program.startup.reset();
  program.Start({library});
  ASSERT_TRUE(program.Show());
  ASSERT_EQ(FrmMain->LsMagazine->count(), 1);
  EXPECT_EQ(FrmMain->LsMagazine->item(0)->text(), "Spring");
}

}  // namespace
