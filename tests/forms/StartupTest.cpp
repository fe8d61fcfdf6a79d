/*
 * Runs the program's start-up in a temporary folder and checks what the windows, captions, titles
 * and loaded library look like afterwards. A test writes its settings, language, version and
 * library files first, then calls Start, which creates the windows hidden, and then Show, which
 * brings in the captions, the title and the library named on the command line. The checks read the
 * shared window pointers such as FrmMain and the shared IniReader, so they hold only while that
 * test's start-up object lives. Messages the program would show are collected by a scripted user
 * interface and compared as text.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <chrono>
#include <filesystem>

#include "CaptionKeys.h"
#include "ProgramStart.h"
#include "documents/ULibraryReader.h"
#include "forms/DialogForm.h"
#include "forms/Windows.h"
#include "forms/about/UFrmVersion.h"
#include "forms/controls/ComboBox.h"
#include "forms/controls/ListBox.h"
#include "forms/controls/StringGrid.h"
#include "forms/layout/UFrmEditLayout.h"
#include "forms/main/UFrmMain.h"
#include "forms/runs/UFrmProgress.h"
#include "forms/settings/UFrmNewMagazine.h"
#include "forms/settings/UFrmUpdateLibrary.h"
#include "forms/settings/UFrmUpdateLocation.h"
#include "forms/settings/UFrmUpdateMagazine.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

namespace {

// What a caption shows, as UTF-8.
std::string Caption(const char* name) {
  // findChild searches all descendants by object name, so a caption is found however deeply it is
  // nested; FrmMain itself is not among them.
  QObject* component = FrmMain->findChild<QObject*>(QString::fromLatin1(name));
  // A marker instead of a null access: a misspelt or removed component fails the comparison and
  // shows its name in the test output.
  if (!component) return "<missing " + std::string(name) + ">";
  QString text;
  // The text is read through a different getter for each class; a component of another class
  // leaves it empty.
  if (auto* label = qobject_cast<QLabel*>(component))
    text = label->text();
  else if (auto* button = qobject_cast<QPushButton*>(component))
    text = button->text();
  else if (auto* action = qobject_cast<QAction*>(component))
    text = action->text();
  else if (auto* menu = qobject_cast<QMenu*>(component))
    text = menu->title();
  return text.toStdString();
}

std::string Title(QWidget* window) { return window->windowTitle().toStdString(); }

// The five column headings come first, then the eight row headings, 13 in all. Index 0 is column 1
// and index 12 is row 8 (5 + 7).
std::vector<std::string> Headings() {
  std::vector<std::string> texts;
  for (int column = 1; column < 6; ++column)
    texts.push_back(FrmMain->GdValidArguments->Cell(column, 0));
  for (int row = 1; row < 9; ++row) texts.push_back(FrmMain->GdValidArguments->Cell(0, row));
  return texts;
}

}  // namespace

// A window added to the table is made, named and destroyed with the others, and a translated
// one must list its caption keys for the caption tests.
TEST(Startup, EveryWindowOfTheTableLivesUnderItsNameAndListsItsCaptionKeys) {
  ProgramStart folder;
  folder.Start();
  std::vector<std::string> translated;
  for (const WindowRow& row : Windows()) {
    ASSERT_NE(row.widget(), nullptr) << row.name;
    EXPECT_EQ(row.widget()->objectName().toStdString(), row.name);
    if (row.translate) translated.push_back(row.name);
  }
  std::vector<std::string> listed;
  // The first key of each list is the window's own name, which also serves as the key of its
  // title.
  for (const auto& keys : kCaptionKeys) listed.push_back(keys.front());
  // Vectors are compared element by element, so the key lists must stand in the same order as the
  // translated rows of the window table, not just name the same windows.
  EXPECT_EQ(listed, translated);
  // Destroying the start-up object destroys the windows, and each table row must then give null
  // rather than a dangling pointer.
  folder.startup.reset();
  for (const WindowRow& row : Windows()) EXPECT_EQ(row.widget(), nullptr) << row.name;
}

// Every caption of a translated window comes from a key of the list, which the language files'
// test holds against both files: a caption whose key the list lacks keeps its stored text here.
TEST(Startup, EveryCaptionOfATranslatedWindowHasItsKeyListed) {
  ProgramStart folder;
  std::string captions;
  // Each key gets its own name behind a "T " as translation, for example "main_menu_file=T
  // main_menu_file". The prefix then tells a translated caption from a stored one.
  for (const auto& keys : kCaptionKeys)
    for (const char* key : keys) captions += std::string(key) + "=T " + key + "\r\n";
  // The version window fills its copyright line in as a message.
  folder.WriteLanguage(captions + "[Message]\r\nver_copyright=T %s %s\r\n");
  folder.WriteVersion("version=1\r\n");
  folder.Start();
  ASSERT_TRUE(folder.Show());
  // Dialogs are otherwise translated only as they open; this brings them up to date without
  // showing each one.
  TranslateWaitingWindows();
  for (const WindowRow& row : Windows()) {
    if (!row.translate) continue;
    for (QObject* component : row.widget()->findChildren<QObject*>()) {
      QString text;
      if (auto* label = qobject_cast<QLabel*>(component))
        text = label->text();
      else if (auto* button = qobject_cast<QAbstractButton*>(component))
        text = button->text();
      else if (auto* group = qobject_cast<QGroupBox*>(component))
        text = group->title();
      else if (auto* action = qobject_cast<QAction*>(component))
        text = action->text();
      // Components without a name or text are passed over, since they have no caption that a key
      // could supply.
      if (component->objectName().isEmpty() || text.isEmpty()) continue;
      EXPECT_TRUE(text.startsWith(QStringLiteral("T ")))
          << row.name << ": " << component->objectName().toStdString() << " shows "
          << text.toStdString();
    }
  }
}

TEST(Startup, WithoutLanguageFileShowsStoredTextsAndTitleOfEmptyVersion) {
  ProgramStart folder;
  folder.WriteVersion("name=x\r\nappliname =y\r\n");
  folder.Start();
  EXPECT_EQ(platform::ApplicationTitle(), "PelorinWebBuilder4");
  ASSERT_TRUE(folder.Show());

  // Every label, button and menu item of the main window shows its own name; the grid headings
  // are no components.
  for (const char* key : kCaptionKeys.front()) {
    const std::string name = key;
    // FrmMain is the window and no child of itself, so Caption would not find it. The label's
    // stored text differs from its name and is checked on its own below.
    if (name == "FrmMain" || name == "main_lb_valid_argument" || name.starts_with("main_cell_"))
      continue;
    EXPECT_EQ(Caption(key), name);
  }
  EXPECT_EQ(Caption("main_lb_valid_argument"), "main_lb_valud_argument");
  EXPECT_EQ(Headings(), std::vector<std::string>(13, ""));
  // The title is the name, " v" and the version. Neither line of the version file supplies one of
  // the two, as the blank before the equals sign keeps "appliname " from counting as the name, so
  // only the fixed middle part remains.
  EXPECT_EQ(platform::ApplicationTitle(), " v");
  EXPECT_EQ(Title(FrmMain), " v");
  EXPECT_EQ(Title(FrmVersion), "FrmVersion");
  EXPECT_TRUE(folder.ui.shown.empty());
}

TEST(Startup, ControlsHoldTheirInitialTexts) {
  ProgramStart folder;
  folder.WriteVersion("");
  folder.Start();
  ASSERT_TRUE(folder.Show());

  for (QLineEdit* edit : {FrmMain->EdLibraryName, FrmMain->EdLibraryDescription,
                          FrmMain->EdBasePath, FrmMain->EdLibrary, FrmMain->EdMagazine})
    EXPECT_EQ(edit->text(), edit->objectName());
  EXPECT_EQ(FrmMain->CbLocation->currentText(), "CbLocation");
  ASSERT_EQ(FrmMain->CbLocation->count(), 3);
  EXPECT_EQ(FrmMain->CbLocation->itemText(0), "a");
  EXPECT_EQ(FrmMain->CbLocation->itemText(1), "b");
  EXPECT_EQ(FrmMain->CbLocation->itemText(2), "c");
  EXPECT_EQ(FrmMain->LsMagazine->count(), 0);
  for (int row = 1; row < 9; ++row) {
    for (int column = 1; column < 6; ++column) {
      // Only columns 1 to 4 of row 6 start with a dash; column 5 of that row is empty like the
      // rest of the grid.
      std::string expected = row == 6 && column <= 4 ? "-" : "";
      EXPECT_EQ(FrmMain->GdValidArguments->Cell(column, row), expected) << column << row;
    }
  }
  EXPECT_EQ(FrmMain->GdValidArguments->currentRow(), 0);
  EXPECT_EQ(FrmMain->GdValidArguments->currentColumn(), 0);
}

TEST(Startup, TranslatesFromLanguageFileKeepingStoredCaptionsOfMissingKeys) {
  ProgramStart folder;
  folder.WriteLanguage(
      "FrmMain=主画面\r\nmain_lb_library=ライブラリ\r\nmain_menu_file=ファイル\r\n"
      "main_pop_append2=追加\r\nmain_lb_valid_argument=有効な設定\r\n"
      "main_cell_f_library=ラ\r\nmain_cell_designcss=デザインCSS\r\n"
      "FrmVersion=バージョン\r\nFrmUpdateLibrary=ライブラリ設定\r\nFrmProgress=進行\r\n");
  // Two rules of the lookup are used here: the case of a key does not matter, and the first of two
  // equal keys wins. The title therefore ends in v4.1, not v9.
  folder.WriteVersion("APPLINAME=表示名\r\nversion=4.1\r\nversion=9\r\n");
  folder.Start();
  ASSERT_TRUE(folder.Show());

  EXPECT_EQ(Caption("main_lb_library"), "ライブラリ");
  EXPECT_EQ(Caption("main_menu_file"), "ファイル");
  EXPECT_EQ(Caption("main_pop_append2"), "追加");
  EXPECT_EQ(Caption("main_lb_valid_argument"), "有効な設定");
  EXPECT_EQ(Caption("main_bt_edit_library"), "main_bt_edit_library");
  EXPECT_EQ(Caption("main_menu_quit"), "main_menu_quit");
  // Only the first column heading and the last row heading have a translation, so the 11 between
  // them must stay empty.
  std::vector<std::string> headings(13, "");
  headings[0] = Bytes("ラ");
  headings[12] = Bytes("デザインCSS");
  EXPECT_EQ(Headings(), headings);
  // The title from the version file replaces the window's caption from the language file.
  EXPECT_EQ(Title(FrmMain), "表示名 v4.1");
  EXPECT_EQ(platform::ApplicationTitle(), Bytes("表示名 v4.1"));
  EXPECT_EQ(Title(FrmVersion), "バージョン");
  EXPECT_EQ(Title(FrmProgress), "進行");
  // A dialog that may never open is translated as it opens, before it is painted.
  EXPECT_EQ(Title(FrmUpdateLibrary), "FrmUpdateLibrary");
  std::string titleWhenShown;
  // The title is recorded at the moment it changes, with a suffix if the native window is already
  // visible. A plain title afterwards proves that the translation came before the window reached
  // the screen. The handle may still be null at that point, as Qt creates the native window late.
  QObject::connect(FrmUpdateLibrary, &QWidget::windowTitleChanged, FrmUpdateLibrary, [&] {
    QWindow* native = FrmUpdateLibrary->windowHandle();
    titleWhenShown =
        Title(FrmUpdateLibrary) + (native && native->isVisible() ? " when on screen" : "");
  });
  FrmUpdateLibrary->show();
  EXPECT_EQ(titleWhenShown, "ライブラリ設定");
  // Opening the dialog a second time must leave the translated title in place.
  FrmUpdateLibrary->hide();
  FrmUpdateLibrary->show();
  EXPECT_EQ(Title(FrmUpdateLibrary), "ライブラリ設定");
}

// The language and settings files of an installed program are parsed once at start-up, however
// many captions and settings the windows look up.
TEST(Startup, ParsesTheLanguageAndSettingsFilesOnce) {
  ProgramStart folder;
  folder.WriteLanguage("FrmMain=主画面\r\nmain_lb_library=ライブラリ\r\n");
  folder.WriteVersion("appliname=A\r\n");
  // The files are dated back an hour to stand for ones installed earlier rather than just written.
  // This form of last_write_time throws if a file is missing, so all three must exist by now.
  for (const char* file : {"test.lng", "PelorinWebBuilder.ini", "version.txt"})
    std::filesystem::last_write_time(
        folder.dir.Path() + file,
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  folder.Start();
  ASSERT_TRUE(folder.Show());
  EXPECT_EQ(Caption("main_lb_library"), "ライブラリ");
  // The bound is a small constant, so a read for every caption or setting looked up would exceed
  // it.
  EXPECT_LE(IniReader->LanguageFile->Reads(), 2);
  EXPECT_LE(IniReader->SettingsFile->Reads(), 2);
}

// Neither file has a text to tell it in: the report is in the system's words, with the path.
TEST(Startup, MissingVersionOrLanguageFileIsReportedWithItsPathAndStopsTheShowStep) {
  for (const char* missing : {"version.txt", "test.lng"}) {
    SCOPED_TRACE(missing);
    // Each round builds its own start-up, so the second missing file is not tested against windows
    // left over from the first.
    ProgramStart folder;
    folder.WriteLanguage("main_lb_library=ライブラリ\r\n");
    folder.WriteVersion("appliname=A\r\n");
    std::filesystem::remove(folder.dir.Path() + missing);
    folder.Start();

    EXPECT_FALSE(folder.Show());
    EXPECT_EQ(IniReader, nullptr);
    // The count has to be asserted, not just expected, because the next check indexes the first
    // message.
    ASSERT_EQ(folder.ui.Messages().size(), 1u);
    EXPECT_NE(folder.ui.Messages()[0].find(folder.dir.Path() + missing), std::string::npos)
        << folder.ui.Messages()[0];
    // Even when only the version file is missing and the language file could be read, no caption
    // is translated.
    EXPECT_EQ(Caption("main_lb_library"), "main_lb_library");
    EXPECT_EQ(Title(FrmMain), "FrmMain");
    EXPECT_EQ(platform::ApplicationTitle(), "PelorinWebBuilder4");
  }
}

TEST(Startup, ShowingAgainRunsTheShowStepOnce) {
  ProgramStart folder;
  folder.WriteVersion("appliname=A\r\n");
  folder.Start();
  ASSERT_TRUE(folder.Show());
  // The reader's address serves as the mark of the first run: a second show step that built a new
  // reader would change it.
  TIniFileReader* reader = IniReader;
  FrmMain->hide();
  EXPECT_TRUE(folder.Show());
  EXPECT_EQ(IniReader, reader);
}

TEST(Startup, WindowsAreCreatedHiddenWithTheirClientSizes) {
  ProgramStart folder;
  folder.WriteVersion("");
  folder.Start();
  // The table copies the window pointers as it is built, so Start has to run before it. For
  // FrmNewMagazine the frame takes 8 pixels of width and 31 of height: 473 - 8 = 465 and 113 - 31
  // = 82.
  struct Expected {
    QWidget* window;
    const char* name;
    QSize size;
    bool fixed;
  } expected[] = {
      {FrmUpdateLibrary, "FrmUpdateLibrary", {397, 534}, true},
      {FrmUpdateLocation, "FrmUpdateLocation", {397, 261}, true},
      {FrmUpdateMagazine, "FrmUpdateMagazine", {397, 333}, true},
      {FrmProgress, "FrmProgress", {348, 91}, true},
      // An outer size of 473 x 113: the area inside the frame and the title bar.
      {FrmNewMagazine, "FrmNewMagazine", {465, 82}, false},
      {FrmEditLayout, "FrmEditLayout", {777, 543}, true},
      {FrmVersion, "FrmVersion", {462, 183}, true},
  };
  EXPECT_FALSE(FrmMain->isVisible());
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    ASSERT_NE(e.window, nullptr);
    EXPECT_FALSE(e.window->isVisible());
    EXPECT_EQ(e.window->objectName(), e.name);
    EXPECT_EQ(Title(e.window), e.name);
    EXPECT_EQ(e.window->size(), e.size);
    // A window cannot be resized when its smallest and largest sizes are equal, which is how the
    // fixed ones are recognised.
    EXPECT_EQ(e.window->minimumSize() == e.window->maximumSize(), e.fixed);
  }
  // The progress window offers no close button, while the version window has one but cannot be
  // minimised.
  EXPECT_FALSE(FrmProgress->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(FrmProgress->ProgressBar1->geometry(), QRect(28, 20, 293, 33));
  EXPECT_TRUE(FrmVersion->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(FrmVersion->windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST(Startup, LoadsOnlyTheFirstArgumentAsLibrary) {
  ProgramStart folder;
  folder.WriteVersion("");
  folder.dir.Write("first.plb", "Name=First\r\n");
  folder.dir.Write("second.plb", "Name=Second\r\n");
  folder.Start({folder.dir.Path() + "first.plb", folder.dir.Path() + "second.plb"});
  ASSERT_TRUE(folder.Show());

  EXPECT_EQ(FrmMain->Library->Dir, folder.dir.Path());
  EXPECT_EQ(FrmMain->Library->FileName, "first.plb");
  EXPECT_EQ(FrmMain->Library->GetName(), "First");
}

TEST(Startup, ExpandsARelativeArgumentAgainstTheCurrentFolder) {
  ProgramStart folder;
  folder.WriteVersion("");
  folder.dir.Write("sub/lib.plb", "Name=Relative\r\n");
  // The current folder belongs to the whole process. It is put back before the result of Show is
  // asserted, because a failing ASSERT leaves the function at once and later tests would run in
  // the wrong folder.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.dir.Path())));
  folder.Start({"./sub/../sub/lib.plb"});
  bool shown = folder.Show();
  QDir::setCurrent(previous);
  ASSERT_TRUE(shown);

  // The "./sub/../sub/" of the argument must collapse to a plain absolute "sub/", with the closing
  // slash kept.
  EXPECT_EQ(FrmMain->Library->Dir,
            platform::FromNativePath(QDir(QString::fromStdString(folder.dir.Path()))
                                         .absoluteFilePath(QStringLiteral("sub/"))
                                         .toStdString()));
  EXPECT_EQ(FrmMain->Library->GetName(), "Relative");
}

TEST(Startup, AnArgumentNamingNoFileLoadsAnEmptyLibraryWithoutComplaint) {
  ProgramStart folder;
  folder.WriteVersion("");
  folder.Start({folder.dir.Path() + "missing.plb"});
  ASSERT_TRUE(folder.Show());

  // The name from the command line is kept although nothing could be read from it; the library's
  // own name stays empty.
  EXPECT_EQ(FrmMain->Library->FileName, "missing.plb");
  EXPECT_EQ(FrmMain->Library->GetName(), "");
  EXPECT_TRUE(folder.ui.shown.empty());
}

// The settings name the code page: until they are read, the program's folder and the library's
// path stay as the file system spells them.
TEST(Startup, FoldersThatOnlyTheSettingsCodePageHoldsWork) {
  TempDir dir;
  ScriptedUi ui;
  const std::string program = dir.Path() + "表示プログラム/";
  dir.Write("表示プログラム/PelorinWebBuilder.ini",
            "[PelorinWebBuilder]\r\nLang=言語.lng\r\nCodePage=UTF-8\r\n");
  dir.Write("表示プログラム/言語.lng", "[Caption]\r\nmain_lb_library=蔵書\r\n");
  dir.Write("表示プログラム/version.txt", "");
  dir.Write("蔵書/見本.plb", "Name=見本\r\n");
  // The destructor resets the process-wide code page on every way out, a failed ASSERT included.
  // It is declared outside the block below so that it runs only after the start-up object is gone.
  struct RestoreCodePage {
    ~RestoreCodePage() { platform::SetCodePage(""); }
  } restore;
  {
    Startup startup(CommandLine{program + "PelorinWebBuilder", {dir.Path() + "蔵書/見本.plb"}});
    ASSERT_TRUE(startup.ShowMainWindow());
    EXPECT_EQ(IniReader->AppDir, program);
    EXPECT_EQ(Caption("main_lb_library"), "蔵書");
    // With UTF-8 as the code page, the folder has the same bytes inside the program as on disk, so
    // it can be compared directly.
    EXPECT_EQ(FrmMain->Library->Dir, dir.Path() + "蔵書/");
    EXPECT_EQ(FrmMain->Library->GetName(), "見本");
    EXPECT_TRUE(ui.shown.empty());
  }
}

// A path with a character that the code page cannot hold would name another file, and a save
// would go there: nothing is opened.
TEST(Startup, ALibraryPathThatTheCodePageCannotHoldIsRefused) {
  ProgramStart folder;
  folder.WriteVersion("");
  folder.dir.Write("test.lng", "[Message]\r\nmain_error_codepage=codepage[%s][%s]\r\n");
  folder.dir.Write("café.plb", "Name=Cafe\r\n");
  folder.Start({folder.dir.Path() + "café.plb"});
  ASSERT_TRUE(folder.Show());
  // CP932 has no "é", so the message shows a question mark in its place. The two %s take the path
  // and the code page, in that order.
  EXPECT_EQ(folder.ui.Messages(),
            std::vector<std::string>{"codepage[" + folder.dir.Path() + "caf?.plb][CP932]"});
  // An empty file name shows that the refused path was not kept, so a later save has no wrong
  // target.
  EXPECT_EQ(FrmMain->Library->FileName, "");
  EXPECT_EQ(FrmMain->LsMagazine->count(), 0);
}
