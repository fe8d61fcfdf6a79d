/*
 * Starts the whole program on a version file and a language file written by the test, then reads
 * what the version window shows or drives it with mouse and keyboard. The fixture writes both
 * files first, starts the program and shows it; only after that do the tests reach the windows
 * through FrmMain and FrmVersion. Tests of looks and texts read the controls directly, without
 * opening the window from the menu. The modal tests go through WhileModal, which opens the window
 * by a menu click and runs the checks while it is active.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "ProgramStart.h"
#include "WhileModal.h"
#include "forms/about/ProgramLogo.h"
#include "forms/about/UFrmVersion.h"
#include "forms/controls/Image.h"
#include "forms/main/UFrmMain.h"

namespace {

const char* const kFullVersion =
    "appliname=ウェブビルダー\r\nversion=4.0.1\r\nhomepage=https://home.example/\r\n"
    "email=me@home.example\r\nyears=2024-2026\r\nauthor=作者\r\n";
// The key ver_copyright stands twice: before the section as a caption, and under [Message] as the
// pattern the label must show. The first text differs so that a mix-up would be seen.
const char* const kCaptions =
    "FrmVersion=バージョン情報\r\nver_appliname=名前\r\nver_version=版\r\n"
    "ver_homepage=ホームページ\r\nver_email=メール\r\nver_copyright=caption, not shown\r\n"
    "[Message]\r\nver_copyright=Copyright (C) %s %s\r\n";

std::string Text(QLineEdit* edit) { return edit->text().toStdString(); }
std::string Text(QLabel* label) { return label->text().toStdString(); }

class VersionWindow : public testing::Test {
 protected:
  // Both files must be on disk before the program starts, since the window is filled from them
  // during start-up.
  void Start(const std::string& version, const std::string& captions = kCaptions,
             const std::vector<std::string>& arguments = {}) {
    program.WriteVersion(version);
    program.WriteLanguage(captions);
    program.Start(arguments);
    ASSERT_TRUE(program.Show());
    FrmMain->move(0, 0);
  }

  // The version item of the builder menu, clicked as a user clicks it.
  static void ClickVersionItem() {
    // Both actionGeometry and mouseClick count from the widget's own corner, so the centre of an
    // entry can be clicked as it is. The second click needs the menu that the first one opened.
    QMenuBar* bar = FrmMain->MainMenu1;
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(FrmMain->main_menu_builder->menuAction()).center());
    QMenu* menu = FrmMain->main_menu_builder;
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(FrmMain->main_menu_b_version).center());
  }

  ProgramStart program;
};

TEST_F(VersionWindow, ControlsStandWhereDesignedWithTheLogoAndButtonColouredEdits) {
  Start(kFullVersion);
  EXPECT_EQ(FrmVersion->size(), QSize(462, 183));
  // Equal limits mean that the user cannot resize the window.
  EXPECT_EQ(FrmVersion->minimumSize(), FrmVersion->maximumSize());
  const struct {
    QWidget* control;
    QRect place;  // an empty size: a label, placed by its position only
  } places[] = {
      {FrmVersion->LogoImage, {20, 8, 33, 29}},      {FrmVersion->ver_appliname, {16, 44, 0, 0}},
      {FrmVersion->EdAppliName, {116, 40, 329, 20}}, {FrmVersion->ver_version, {16, 72, 0, 0}},
      {FrmVersion->EdVersion, {116, 68, 329, 20}},   {FrmVersion->ver_homepage, {16, 100, 0, 0}},
      {FrmVersion->EdHomepage, {116, 96, 329, 20}},  {FrmVersion->ver_email, {16, 128, 0, 0}},
      {FrmVersion->EdEmail, {116, 124, 329, 20}},    {FrmVersion->ver_copyright, {128, 156, 0, 0}},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(p.control->objectName().toStdString());
    EXPECT_EQ(p.control->parentWidget(), FrmVersion);
    // A rectangle without width or height is empty, so {16, 44, 0, 0} checks only that the label
    // stands at (16, 44).
    if (p.place.isEmpty())
      EXPECT_EQ(p.control->pos(), p.place.topLeft());
    else
      EXPECT_EQ(p.control->geometry(), p.place);
  }
  // The picture is one pixel smaller each way than its 33 by 29 control.
  EXPECT_EQ(FrmVersion->LogoImage->Picture().size(), QSize(32, 28));
  EXPECT_EQ(FrmVersion->LogoImage->Picture(), ProgramLogo());
  for (QLineEdit* edit : {FrmVersion->EdAppliName, FrmVersion->EdVersion, FrmVersion->EdHomepage,
                          FrmVersion->EdEmail}) {
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->palette().color(QPalette::Base), edit->palette().color(QPalette::Button));
  }
  // No buttons: the close box alone closes it.
  EXPECT_TRUE(FrmVersion->findChildren<QPushButton*>().isEmpty());
}

TEST_F(VersionWindow, ShowsTheVersionFileAndTheCopyrightMessageAfterTheTranslation) {
  Start(kFullVersion);
  EXPECT_EQ(FrmVersion->windowTitle().toStdString(), "バージョン情報");
  EXPECT_EQ(Text(FrmVersion->ver_appliname), "名前");
  EXPECT_EQ(Text(FrmVersion->ver_email), "メール");
  EXPECT_EQ(Text(FrmVersion->EdAppliName), "ウェブビルダー");
  EXPECT_EQ(Text(FrmVersion->EdVersion), "4.0.1");
  EXPECT_EQ(Text(FrmVersion->EdHomepage), "https://home.example/");
  EXPECT_EQ(Text(FrmVersion->EdEmail), "me@home.example");
  EXPECT_EQ(Text(FrmVersion->ver_copyright), "Copyright (C) 2024-2026 作者");
}

TEST_F(VersionWindow, CopyrightLineAndEditsFollowWhatTheFilesHold) {
  const struct {
    const char* name;
    std::string version;
    std::string message;
    std::string copyright;
    std::string email;
  } cases[] = {
      {"no years and no author", "appliname=A\r\nemail=e@x\r\n", "Copyright (C) %s %s",
       "Copyright (C)  ", "e@x"},
      {"one text argument takes the years", kFullVersion, "(C) %s", "(C) 2024-2026",
       "me@home.example"},
      {"no e-mail address", "appliname=A\r\nyears=2025\r\nauthor=B\r\n", "%s, %s", "2025, B", ""},
      {"no message", kFullVersion, "", "", "me@home.example"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs a program of its own, which ends with the loop pass before the next one
    // starts; the fixture's is not started here.
    ProgramStart one;
    one.WriteVersion(c.version);
    one.WriteLanguage("ver_copyright=caption\r\n[Message]\r\nver_copyright=" + c.message + "\r\n");
    one.Start();
    ASSERT_TRUE(one.Show());
    EXPECT_EQ(Text(FrmVersion->ver_copyright), c.copyright);
    EXPECT_EQ(Text(FrmVersion->EdEmail), c.email);
    EXPECT_TRUE(one.ui.shown.empty());
  }
}

// The version window is filled once, before the library of the command line opens; a message
// that its arguments do not fit shows its key and arguments, and the library opens all the same.
TEST_F(VersionWindow, ACopyrightMessageThatDoesNotFitShowsItsKeyAndStartUpGoesOn) {
  program.dir.Write("lib/library.plb", "Name=Lib\r\n");
  // %d cannot take the text "2024-2026", so the label falls back to the key followed by each
  // argument in brackets.
  Start(kFullVersion, "[Message]\r\nver_copyright=%d years\r\n",
        {program.dir.Path() + "lib/library.plb"});
  EXPECT_TRUE(program.ui.shown.empty());
  EXPECT_EQ(Text(FrmVersion->ver_copyright), "ver_copyright[2024-2026][作者]");
  EXPECT_EQ(Text(FrmVersion->EdAppliName), "ウェブビルダー");
  // The name comes from the library file, which proves that it was opened.
  EXPECT_EQ(FrmMain->EdLibraryName->text().toStdString(), "Lib");
}

TEST_F(VersionWindow, OpensModallyFromTheBuilderMenuAndClosesWithEscapeAsOftenAsAsked) {
  Start(kFullVersion);
  // The second round shows that closing the window leaves it ready to open again.
  for (int time = 0; time < 2; ++time) {
    EXPECT_TRUE(WhileModal(FrmVersion, ClickVersionItem, [] {
      EXPECT_TRUE(FrmVersion->isModal());
      EXPECT_EQ(Text(FrmVersion->EdVersion), "4.0.1");
      QTest::keyClick(FrmVersion, Qt::Key_Escape);
    }));
  }
  EXPECT_FALSE(FrmVersion->isVisible());
  EXPECT_TRUE(program.ui.shown.empty());
}

TEST_F(VersionWindow, TheTextOfAnEditCanBeSelectedButNotChanged) {
  Start(kFullVersion);
  EXPECT_TRUE(WhileModal(FrmVersion, ClickVersionItem, [] {
    QLineEdit* edit = FrmVersion->EdHomepage;
    QTest::mouseDClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText().toStdString(), "https://home.example/");
    // With the whole text selected, typing would replace all of it in an edit that accepts input.
    QTest::keyClicks(edit, "typed");
    EXPECT_EQ(Text(edit), "https://home.example/");
    QTest::keyClick(FrmVersion, Qt::Key_Escape);
  }));
}

TEST_F(VersionWindow, TheLogoIsTheWindowIconAtTheUsualSizes) {
  Start(kFullVersion);
  const QIcon icon = QApplication::windowIcon();
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    // QIcon may scale a larger picture down for a size it lacks, so the size itself must be listed
    // too.
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    // QImage counts images of different formats as unequal, hence the conversion before comparing.
    EXPECT_EQ(
        icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
        ProgramIconImage(size));
  }
}

}  // namespace
