#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ProgramStart.h"
#include "RunLogBudget.h"
#include "documents/ULibraryReader.h"
#include "external/RunLog.h"
#include "forms/QtUiService.h"
#include "forms/controls/ListBox.h"
#include "forms/main/UFrmMain.h"
#include "forms/runs/UFrmProgress.h"
#include "forms/runs/UFrmRunLog.h"
#include "platform/Process.h"

namespace {

// Records the path it was given beside itself.
const char* const kEditor =
    "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/edited.part\"\n"
    "mv \"$(dirname \"$0\")/edited.part\" \"$(dirname \"$0\")/edited.txt\"\n";
// Stands in for the desktop's opener in the same way.
const char* const kOpener =
    "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened.part\"\n"
    "mv \"$(dirname \"$0\")/opened.part\" \"$(dirname \"$0\")/opened.txt\"\n";
// Run by /bin/sh: prints its version, or records the article it builds and the engine settings
// it is told of in the library folder and fails for an article named "fail".
const char* const kEngine =
    "if [ \"$1\" = -version ]; then echo 'test engine 2.0'; exit 0; fi\n"
    "printf '%s\\n' \"$4\" >> runs.txt\n"
    "printf '%s' \"${PWB_ENGINE_SETTINGS-unset}\" > settings.txt\nsleep 0.2\n"
    "case \"$4\" in *fail*) echo 'engine broke'; exit 1;; esac\n";

const char* const kLibrary =
    "Name=Run\r\nDir.Magazine=magazine\\\r\nDefault.Dir.Article=article\\\r\n"
    "Default.Dir.Destination=public\\\r\nDefault.File.Dictionary=dic\\dictionary.txt\r\n"
    "Default.File.Cover=cover.html\r\nDefault.File.Page=page.html\r\n"
    "Default.File.LayoutCSS=layout.css\r\nDefault.File.DesignCSS=design.css\r\n"
    "File.Magazine=spring.pmg\r\nFile.Magazine=broken.pmg\r\nFile.Magazine=autumn.pmg\r\n";

class MainCommands : public testing::Test {
 protected:
  MainCommands() : savedPath_(getenv("PATH")) {}

  void SetUp() override {
    const std::string& dir = folder.dir.Path();
    folder.dir.Write("PelorinWebBuilder.ini",
                     "[PelorinWebBuilder]\r\nLang=test.lng\r\nEditorPath=" + dir +
                         "editor.sh\r\nPerlPath=/bin/sh\r\nEngine=engine.sh\r\n"
                         "EngineSetting=engine.ini\r\nDocument=doc/manual.html\r\n"
                         "WebDocument=https://manual.example/\r\nSrcPath=src/\r\n");
    folder.WriteLanguage(
        "x=y\r\n[Message]\r\nmain_mag_done=done %s\r\nmain_lib_done=all done\r\n"
        "exec_error_emessage=failed: %s\r\nexec_stopped=stopped %s\r\n"
        "exec_error_magazine=%s: %s\r\nexec_stopped_one=stopped one %s\r\n"
        "main_lib_progress=%d / %d  %s\r\nmain_lib_summary=summary %d/%d %s\r\n"
        "main_quit_running_title=running\r\nmain_quit_running=stop and quit?\r\n"
        "runlog_details=%s|%s|%s|%s|%s|%s|\\n%s%d bytes:\r\nrunlog_result_exit=exit %d\r\n"
        "runlog_result_stopped=stopped\r\nrunlog_filter=Text|*.txt\r\nrunlog_cut=cut %d\r\n"
        "runlog_result_signal=signal %d\r\nrunlog_error_path=no path %s\r\n"
        "exec_note_signal=signal %d\r\n");
    folder.WriteVersion(
        "appliname=A\r\nhomepage=https://home.example/\r\nemail=me@home.example\r\n");
    Executable("editor.sh", kEditor);
    Executable("bin/xdg-open", kOpener);
    setenv("PATH", (dir + "bin:" + savedPath_).c_str(), 1);
    folder.dir.Write("engine.sh", kEngine);
    for (const char* file : {"engine.ini", "doc/manual.html", "src/main.txt"})
      folder.dir.Write(file, "");
    folder.dir.Write("lib/library.plb", kLibrary);
    folder.dir.Write("lib/magazine/spring.pmg",
                     "Name=Spring\r\nFile.Article=spring.txt\r\nFile.Destination=spring.html\r\n"
                     "Dir.Article=spring\\\r\n");
    folder.dir.Write("lib/magazine/broken.pmg",
                     "Name=Broken\r\nFile.Article=fail.txt\r\nFile.Destination=broken.html\r\n");
    folder.dir.Write("lib/magazine/autumn.pmg",
                     "File.Article=autumn.txt\r\nFile.Destination=autumn.html\r\n");
    for (const char* file : {"lib/spring/spring.txt", "lib/dic/dictionary.txt",
                             "lib/public/spring.html", "lib/public/design.css"})
      folder.dir.Write(file, "");
  }

  void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }

  void Executable(const std::string& relative, const std::string& text) {
    std::filesystem::permissions(folder.dir.Write(relative, text),
                                 std::filesystem::perms::owner_all);
  }

  void StartWithLibrary() {
    folder.Start({folder.dir.Path() + "lib/library.plb"});
    ASSERT_TRUE(folder.Show());
  }

  // What the editor or the opener got from the command.
  std::string Handed(const std::function<void()>& command, const char* record) {
    const std::string path = folder.dir.Path() + record;
    std::filesystem::remove(path);
    command();
    if (!WaitUntil([&] { return std::filesystem::exists(path); })) return "<nothing>";
    return ReadBytes(path);
  }

  std::vector<std::string> Runs() {
    std::vector<std::string> runs;
    std::string text = folder.dir.Read("lib/runs.txt");
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
      runs.push_back(text.substr(start, end - start));
    return runs;
  }

  ProgramStart folder;

 private:
  std::string savedPath_;
};

std::vector<QPushButton*> MagazineButtons() {
  return {FrmMain->main_bt_edit_article,        FrmMain->main_bt_edit_dictionary,
          FrmMain->main_bt_display_destination, FrmMain->main_bt_edit_destination,
          FrmMain->main_bt_edit_layoutcss,      FrmMain->main_bt_edit_designcss,
          FrmMain->main_bt_execute_magazine,    FrmMain->main_bt_edit_magazine};
}

void ExpectCommandsEnabled(bool magazine, bool library) {
  for (QPushButton* button : MagazineButtons())
    EXPECT_EQ(button->isEnabled(), magazine) << button->objectName().toStdString();
  EXPECT_EQ(FrmMain->main_bt_execute_library->isEnabled(), library);
}

}  // namespace

TEST_F(MainCommands, HandOverTheEffectivePathsOfTheCurrentMagazineAndTheProgramFiles) {
  StartWithLibrary();
  const std::string lib = folder.dir.Path() + "lib/";
  const std::string app = folder.dir.Path();
  const std::string ownSettings = folder.user.Config() + "PelorinWebBuilder/PelorinWebBuilder.ini";
  auto click = [](QPushButton* button) { return [button] { button->click(); }; };
  auto trigger = [](QAction* item) { return [item] { item->trigger(); }; };
  struct Case {
    const char* name;
    std::function<void()> command;
    const char* record;
    std::string expected;
  } cases[] = {
      {"article", click(FrmMain->main_bt_edit_article), "edited.txt", lib + "spring/spring.txt"},
      {"article popup", trigger(FrmMain->main_pop_edit_article), "edited.txt",
       lib + "spring/spring.txt"},
      {"article double click",
       [] {
         ListBox* list = FrmMain->LsMagazine;
         QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                            list->visualItemRect(list->item(0)).center());
       },
       "edited.txt", lib + "spring/spring.txt"},
      {"article double click below the entries",
       [] {
         ListBox* list = FrmMain->LsMagazine;
         QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                            QPoint(10, list->viewport()->height() - 5));
       },
       "edited.txt", lib + "spring/spring.txt"},
      {"dictionary", click(FrmMain->main_bt_edit_dictionary), "edited.txt",
       lib + "dic/dictionary.txt"},
      {"display destination", click(FrmMain->main_bt_display_destination), "bin/opened.txt",
       lib + "public/spring.html"},
      {"edit destination", click(FrmMain->main_bt_edit_destination), "edited.txt",
       lib + "public/spring.html"},
      {"design style sheet", click(FrmMain->main_bt_edit_designcss), "edited.txt",
       lib + "public/design.css"},
      {"manual", trigger(FrmMain->main_menu_open_help), "bin/opened.txt", app + "doc/manual.html"},
      {"web manual", trigger(FrmMain->main_menu_open_help_web), "bin/opened.txt",
       "https://manual.example/"},
      {"home page", trigger(FrmMain->main_menu_official_page), "bin/opened.txt",
       "https://home.example/"},
      {"e-mail", trigger(FrmMain->main_menu_email), "bin/opened.txt", "mailto:me@home.example"},
      {"settings", trigger(FrmMain->main_menu_b_setting), "edited.txt", ownSettings},
      {"sources", trigger(FrmMain->main_menu_b_develop), "bin/opened.txt", app + "src/"},
      {"engine settings", trigger(FrmMain->main_menu_e_setting), "edited.txt",
       folder.user.Config() + "PelorinWebBuilder/engine.ini"},
      {"engine script", trigger(FrmMain->main_menu_e_develop), "edited.txt", app + "engine.sh"},
  };
  for (const Case& c : cases) EXPECT_EQ(Handed(c.command, c.record), c.expected) << c.name;
  EXPECT_TRUE(folder.ui.shown.empty());
}

TEST_F(MainCommands, ARunOfTheCurrentMagazineReportsItsDisplayName) {
  StartWithLibrary();
  FrmMain->main_bt_execute_magazine->click();
  FrmMain->SelectMagazineAt(2);
  FrmMain->main_bt_execute_magazine->click();
  EXPECT_EQ(folder.ui.Messages(), (std::vector<std::string>{"done Spring", "done autumn.pmg"}));
  EXPECT_EQ(Runs(), (std::vector<std::string>{"spring/spring.txt", "article/autumn.txt"}));

  FrmMain->main_menu_e_version->trigger();
  EXPECT_EQ(folder.ui.Messages().back(), "test engine 2.0\n");

  // A failed run reports the failure and nothing else.
  FrmMain->SelectMagazineAt(1);
  folder.ui.shown.clear();
  FrmMain->main_bt_execute_magazine->click();
  EXPECT_EQ(folder.ui.Messages(), (std::vector<std::string>{"failed: engine broke\n"}));
}

// The marks of a build change no entry's magazine: the commands stay on the last of many.
TEST_F(MainCommands, TheCommandsStayAfterABuildWithTheLastOfManySelected) {
  std::string library = kLibrary;
  constexpr int kExtra = 300;
  for (int i = 0; i < kExtra; ++i) {
    const std::string name = "m" + std::to_string(i);
    library += "File.Magazine=" + name + ".pmg\r\n";
    folder.dir.Write("lib/magazine/" + name + ".pmg", "Name=" + name + "\r\nFile.Article=" + name +
                                                          ".txt\r\nFile.Destination=" + name +
                                                          ".html\r\n");
  }
  folder.dir.Write("lib/library.plb", library);
  StartWithLibrary();
  const int last = FrmMain->LsMagazine->count() - 1;
  ASSERT_EQ(last, 3 + kExtra - 1);
  FrmMain->LsMagazine->setFocus();
  QTest::keyClick(FrmMain->LsMagazine, Qt::Key_End);
  ASSERT_EQ(FrmMain->CurrentMagazine, FrmMain->Library->GetMagazine(last));

  QTest::mouseClick(FrmMain->main_bt_execute_magazine, Qt::LeftButton);
  EXPECT_EQ(folder.ui.Messages(), (std::vector<std::string>{"done m299"}));
  EXPECT_EQ(Runs(), (std::vector<std::string>{"article/m299.txt"}));
  for (QPushButton* button : MagazineButtons()) EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(FrmMain->main_bt_execute_library->isEnabled());
  EXPECT_EQ(FrmMain->CurrentMagazine, FrmMain->Library->GetMagazine(last));
  // The built entry tells its build, the others that they were never built.
  EXPECT_NE(FrmMain->LsMagazine->item(last)->toolTip(), FrmMain->LsMagazine->item(0)->toolTip());
  EXPECT_EQ(FrmMain->LsMagazine->item(last - 1)->toolTip(),
            FrmMain->LsMagazine->item(0)->toolTip());
}

// Without a working editor the settings that name it still open, with the desktop's opener.
TEST_F(MainCommands, TheProgramSettingsOpenWithoutAWorkingEditor) {
  const std::string settings = folder.user.Config() + "PelorinWebBuilder/PelorinWebBuilder.ini";
  for (const std::string& editor : {folder.dir.Path() + "no-editor.sh", std::string()}) {
    SCOPED_TRACE(editor);
    std::string text = folder.dir.Read("PelorinWebBuilder.ini");
    const size_t start = text.find("EditorPath=") + 11;
    text.replace(start, text.find("\r\n", start) - start, editor);
    folder.dir.Write("PelorinWebBuilder.ini", text);
    StartWithLibrary();
    EXPECT_EQ(Handed([] { FrmMain->main_menu_b_setting->trigger(); }, "bin/opened.txt"), settings);
    EXPECT_TRUE(folder.ui.Messages().empty());
    folder.startup.reset();
  }
}

// The user's own file is made on first use with nothing in force, and a key taken in there
// overrides the program's file at the next command.
TEST_F(MainCommands, EditBuilderSettingsOpensTheUsersOwnFileWhoseKeysOverride) {
  const std::string own = folder.user.Config() + "PelorinWebBuilder/PelorinWebBuilder.ini";
  StartWithLibrary();
  EXPECT_EQ(Handed([] { FrmMain->main_menu_b_setting->trigger(); }, "edited.txt"), own);
  const std::string copy = folder.user.dir.Read("config/PelorinWebBuilder/PelorinWebBuilder.ini");
  EXPECT_NE(copy.find("\r\n;EditorPath=" + folder.dir.Path() + "editor.sh\r\n"), std::string::npos);

  Executable("own/editor.sh", kEditor);
  folder.user.dir.Write("config/PelorinWebBuilder/PelorinWebBuilder.ini",
                        copy + "EditorPath=" + folder.dir.Path() + "own/editor.sh\r\n");
  EXPECT_EQ(Handed([] { FrmMain->main_bt_edit_article->click(); }, "own/edited.txt"),
            folder.dir.Path() + "lib/spring/spring.txt");
  EXPECT_TRUE(folder.ui.shown.empty());
}

// The engine's settings are the user's own copy from the first edit on: made from the shipped file
// as it is, opened in the editor and named to every engine run, which before it ran with the
// shipped file alone.
TEST_F(MainCommands, EditEngineSettingsOpensTheUsersCopyThatEveryRunIsToldOf) {
  const std::string shipped = "; shipped\r\n[Engine]\r\nGenerator=\x82\xa0\n";
  folder.dir.Write("engine.ini", shipped);
  const std::string own = folder.user.Config() + "PelorinWebBuilder/engine.ini";
  StartWithLibrary();
  QTest::mouseClick(FrmMain->main_bt_execute_magazine, Qt::LeftButton);
  EXPECT_EQ(folder.dir.Read("lib/settings.txt"), "unset");

  // Opens the Engine menu from the menu bar and clicks the item, as the user does.
  auto editEngineSettings = [] {
    QMenuBar* bar = FrmMain->MainMenu1;
    QMenu* menu = FrmMain->main_menu_engine;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(FrmMain->main_menu_e_setting).center());
  };
  EXPECT_EQ(Handed(editEngineSettings, "edited.txt"), own);
  EXPECT_EQ(folder.user.dir.Read("config/PelorinWebBuilder/engine.ini"), shipped);

  // Edited there, the copy stays the user's; the shipped file is never written.
  folder.user.dir.Write("config/PelorinWebBuilder/engine.ini", "[Engine]\r\nLineEnd=LF\r\n");
  EXPECT_EQ(Handed(editEngineSettings, "edited.txt"), own);
  EXPECT_EQ(folder.user.dir.Read("config/PelorinWebBuilder/engine.ini"),
            "[Engine]\r\nLineEnd=LF\r\n");
  EXPECT_EQ(folder.dir.Read("engine.ini"), shipped);
  QTest::mouseClick(FrmMain->main_bt_execute_magazine, Qt::LeftButton);
  EXPECT_EQ(folder.dir.Read("lib/settings.txt"), own);
  EXPECT_EQ(folder.ui.Messages(), (std::vector<std::string>{"done Spring", "done Spring"}));
}

// A user's file that cannot be made is reported, and nothing opens.
TEST_F(MainCommands, AUsersSettingsFileThatCannotBeMadeIsReported) {
  StartWithLibrary();
  // After the start, which keeps the recent libraries in the same folder.
  std::filesystem::remove_all(folder.user.Config() + "PelorinWebBuilder");
  folder.user.dir.Write("config/PelorinWebBuilder", "a file where the folder belongs");
  FrmMain->main_menu_b_setting->trigger();
  EXPECT_FALSE(std::filesystem::exists(folder.dir.Path() + "edited.txt"));
  ASSERT_EQ(folder.ui.Messages().size(), 1u);
  EXPECT_NE(folder.ui.Messages()[0].find("PelorinWebBuilder"), std::string::npos)
      << folder.ui.Messages()[0];
}

TEST_F(MainCommands, ALibraryRunWithAFailureRunsAllWithTheWindowBlockedAndReportsNoSuccess) {
  StartWithLibrary();
  // Closing the window asks whether to stop the run; No goes on with it.
  folder.ui.answers = {false};
  bool progressShown = false;
  QString progressText;
  int progressValue = -1;
  QTimer::singleShot(50, [&] {
    progressShown = FrmProgress->isVisible();
    progressText = FrmProgress->ProgressBar1->text();
    progressValue = FrmProgress->ProgressBar1->value();
    // Neither the user's input nor a stray signal starts anything while the engine runs.
    QTest::mouseClick(FrmMain->main_bt_execute_magazine, Qt::LeftButton);
    ListBox* list = FrmMain->LsMagazine;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(2)).center());
    FrmMain->main_bt_execute_library->click();
    FrmMain->close();
  });
  FrmMain->main_bt_execute_library->click();

  EXPECT_TRUE(progressShown);
  EXPECT_TRUE(folder.ui.answers.empty());
  EXPECT_EQ(progressText.toStdString(), "1 / 3  Spring");
  EXPECT_EQ(Runs(), (std::vector<std::string>{"spring/spring.txt", "article/fail.txt",
                                              "article/autumn.txt"}));
  EXPECT_EQ(folder.ui.Messages(),
            (std::vector<std::string>{"Broken: failed: engine broke\n", "summary 2/3 Broken"}));
  EXPECT_FALSE(FrmProgress->isVisible());
  // The bar stands where the text's count does: a third while "1 / 3", full at the end.
  EXPECT_EQ(progressValue, 1);
  EXPECT_EQ(FrmProgress->ProgressBar1->value(), 3);
  EXPECT_EQ(FrmProgress->ProgressBar1->maximum(), 3);
  EXPECT_TRUE(FrmMain->isVisible());
  EXPECT_EQ(FrmMain->LsMagazine->currentRow(), 0);
  EXPECT_FALSE(FrmMain->Running());

  // Once the run has ended the window takes commands again.
  FrmMain->main_bt_execute_magazine->click();
  EXPECT_EQ(folder.ui.Messages().back(), "done Spring");
}

TEST_F(MainCommands, WithoutACurrentMagazineTheCommandsAreDisabledAndDoNothing) {
  folder.Start();
  ASSERT_TRUE(folder.Show());
  ExpectCommandsEnabled(false, false);
  FrmMain->main_bt_edit_articleClick();
  FrmMain->main_bt_display_destinationClick();
  FrmMain->main_bt_execute_magazineClick();
  FrmMain->main_bt_execute_libraryClick();

  folder.ui.files = {folder.dir.Path() + "missing.plb", folder.dir.Path() + "lib/library.plb"};
  FrmMain->main_menu_open_library->trigger();
  ExpectCommandsEnabled(false, false);
  FrmMain->main_bt_edit_dictionaryClick();
  FrmMain->main_bt_execute_libraryClick();
  EXPECT_EQ(folder.ui.shown.size(), 1u);  // the open dialog

  FrmMain->main_menu_open_library->trigger();
  ExpectCommandsEnabled(true, true);
  // The current magazine leaves the list: nothing is current for the commands any more.
  FrmMain->Library->DeleteMagazine(0);
  ExpectCommandsEnabled(false, true);
  FrmMain->SelectMagazineAt(0);
  ExpectCommandsEnabled(true, true);
  FrmMain->Library->DeleteMagazine(1);
  FrmMain->Library->DeleteMagazine(0);
  ExpectCommandsEnabled(false, false);
  FrmMain->main_bt_execute_magazineClick();
  EXPECT_EQ(folder.ui.shown.size(), 2u);
  EXPECT_TRUE(Runs().empty());
}

// The key Jobs runs several engines at once; the messages and the progress read as one run after
// another would.
TEST_F(MainCommands, JobsOfTheSettingsRunEnginesSideBySide) {
  folder.dir.Write("PelorinWebBuilder.ini",
                   folder.dir.Read("PelorinWebBuilder.ini") + "Jobs=3\r\n");
  StartWithLibrary();
  int mostShown = 0;
  QTimer::singleShot(100, [&] {
    // All three started within the first engine's 0.2 s.
    std::string runs = ReadBytes(folder.dir.Path() + "lib/runs.txt");
    mostShown = static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
  });
  FrmMain->main_bt_execute_library->click();
  EXPECT_EQ(mostShown, 3);
  std::vector<std::string> runs = Runs();
  std::sort(runs.begin(), runs.end());
  EXPECT_EQ(runs, (std::vector<std::string>{"article/autumn.txt", "article/fail.txt",
                                            "spring/spring.txt"}));
  EXPECT_EQ(folder.ui.Messages(),
            (std::vector<std::string>{"Broken: failed: engine broke\n", "summary 2/3 Broken"}));
  EXPECT_EQ(FrmProgress->ProgressBar1->text().toStdString(), "3 / 3  autumn.pmg");
}

namespace {

// Answers the message boxes of a run as they come, recording their texts: the first stays open
// until the engine that waits for it has ended, and a second longer, while the event loop of the
// box runs; OK closes each.
struct HeldBoxes {
  HeldBoxes(std::string goFile, std::string endedFile)
      : go(std::move(goFile)), ended(std::move(endedFile)) {
    QObject::connect(&poll, &QTimer::timeout, [this] { Look(); });
    poll.start(20);
  }
  void Look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    if (box != current) {
      current = box;
      texts.push_back(box->text().toStdString());
      if (texts.size() == 1) std::ofstream(go).put('\n');
    }
    if (texts.size() == 1) {
      if (!std::filesystem::exists(ended)) return;
      if (!held.isValid()) held.start();
      if (held.elapsed() < 1000) return;
      endedWhileOpen = true;
    }
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  }
  std::string go;
  std::string ended;
  QTimer poll;
  QMessageBox* current = nullptr;
  QElapsedTimer held;
  std::vector<std::string> texts;
  bool endedWhileOpen = false;
};

}  // namespace

// With several engines at once, a failure's message box left open while another engine ends in
// its event loop; the run then goes on and ends as usual.
TEST_F(MainCommands, AMessageBoxOpenWhileOtherEnginesEndLeavesTheRunWhole) {
  folder.dir.Write("PelorinWebBuilder.ini",
                   folder.dir.Read("PelorinWebBuilder.ini") + "Jobs=3\r\n");
  // Autumn's engine ends only once the failure's box is open (bounded, so a box that never
  // opens cannot hang the test).
  folder.dir.Write("engine.sh",
                   "printf '%s\\n' \"$4\" >> runs.txt\n"
                   "case \"$4\" in\n"
                   "  *fail*) echo 'engine broke'; exit 1;;\n"
                   "  *autumn*) i=0; while [ ! -e go ] && [ $i -lt 1000 ]; do sleep 0.01; "
                   "i=$((i+1)); done; touch autumn.done;;\n"
                   "  *) sleep 0.2;;\n"
                   "esac\n");
  StartWithLibrary();
  QtUiService boxes;
  HeldBoxes held(folder.dir.Path() + "lib/go", folder.dir.Path() + "lib/autumn.done");
  QTest::mouseClick(FrmMain->main_bt_execute_library, Qt::LeftButton);
  EXPECT_TRUE(held.endedWhileOpen);
  EXPECT_EQ(held.texts,
            (std::vector<std::string>{"Broken: failed: engine broke\n", "summary 2/3 Broken"}));
  std::vector<std::string> runs = Runs();
  std::sort(runs.begin(), runs.end());
  EXPECT_EQ(runs, (std::vector<std::string>{"article/autumn.txt", "article/fail.txt",
                                            "spring/spring.txt"}));
  EXPECT_FALSE(FrmProgress->isVisible());
  EXPECT_EQ(FrmProgress->ProgressBar1->text().toStdString(), "3 / 3  autumn.pmg");
  EXPECT_FALSE(FrmMain->Running());
  EXPECT_TRUE(FrmMain->isVisible());
}

namespace {

// The engine of the stop tests: the broken magazine starts a child and waits for it, and with
// `ignoreTerm` neither of them leaves on SIGTERM. Both end by themselves after 20 s, so that a
// stop that fails cannot hang the test.
std::string HangingEngine(bool ignoreTerm) {
  return std::string(ignoreTerm ? "trap '' TERM\n" : "") +
         "printf '%s\\n' \"$4\" >> runs.txt\n"
         "case \"$4\" in *fail*) sleep 20 & echo $! > child.txt; wait; exit 1;; esac\n";
}

// Whether a process is gone: neither running nor left as a zombie.
bool Gone(pid_t pid) { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }

// Runs the action once the broken magazine's engine has started its child, counting the ticks
// of a timer from then on to the end of the run.
struct WhenHanging {
  WhenHanging(const std::string& childFile, std::function<void()> action) {
    QObject::connect(&poll, &QTimer::timeout, [this, childFile, action = std::move(action)] {
      if (acted) {
        ++ticks;
        return;
      }
      if (!std::filesystem::exists(childFile) || ReadBytes(childFile).empty()) return;
      acted = true;
      clock.start();
      action();
    });
    poll.start(20);
  }
  QTimer poll;
  QElapsedTimer clock;
  bool acted = false;
  int ticks = 0;
};

}  // namespace

// The Stop button, Esc or the close box of the progress window, or Esc in the main window, stop a
// library run: the stopped magazine says so, nothing is reported as built, the next magazine never
// starts, and the engine's child is gone.
TEST_F(MainCommands, ALibraryRunStopsFromEitherWindow) {
  const struct {
    const char* name;
    std::function<void()> stop;
  } cases[] = {
      {"Stop button of the progress window",
       [] { QTest::mouseClick(FrmProgress->progress_bt_stop, Qt::LeftButton); }},
      {"Esc in the progress window", [] { QTest::keyClick(FrmProgress, Qt::Key_Escape); }},
      {"close box of the progress window", [] { FrmProgress->close(); }},
      {"Esc in the main window", [] { QTest::keyClick(FrmMain->LsMagazine, Qt::Key_Escape); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder.dir.Write("engine.sh", HangingEngine(false));
    std::filesystem::remove(folder.dir.Path() + "lib/runs.txt");
    std::filesystem::remove(folder.dir.Path() + "lib/child.txt");
    folder.ui.shown.clear();
    StartWithLibrary();
    bool shownWhileStopping = false;
    WhenHanging hanging(folder.dir.Path() + "lib/child.txt", [&] {
      c.stop();
      shownWhileStopping = FrmProgress->isVisible();
    });
    FrmMain->main_bt_execute_library->click();
    EXPECT_TRUE(hanging.acted);
    EXPECT_TRUE(shownWhileStopping);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"spring/spring.txt", "article/fail.txt"}));
    EXPECT_EQ(folder.ui.Messages(), std::vector<std::string>{"stopped Broken"});
    EXPECT_FALSE(FrmProgress->isVisible());
    const pid_t child = std::stoi(folder.dir.Read("lib/child.txt"));
    EXPECT_TRUE(WaitUntil([&] { return Gone(child); }));
    EXPECT_TRUE(FrmMain->isVisible());
    EXPECT_FALSE(FrmMain->Running());
    folder.startup.reset();
  }
}

// An engine that ignores SIGTERM is killed after the grace; the windows answer throughout, and
// the main window shows the busy cursor while its magazine runs.
TEST_F(MainCommands, ASingleRunOfAnEngineThatIgnoresTheStopIsKilled) {
  folder.dir.Write("engine.sh", HangingEngine(true));
  StartWithLibrary();
  FrmMain->SelectMagazineAt(1);
  Qt::CursorShape cursor = Qt::ArrowCursor;
  WhenHanging hanging(folder.dir.Path() + "lib/child.txt", [&] {
    cursor = FrmMain->cursor().shape();
    QTest::keyClick(FrmMain, Qt::Key_Escape);
  });
  FrmMain->main_bt_execute_magazine->click();
  const qint64 waited = hanging.clock.elapsed();
  EXPECT_EQ(cursor, Qt::BusyCursor);
  EXPECT_EQ(FrmMain->cursor().shape(), Qt::ArrowCursor);
  EXPECT_GE(waited, platform::kStopGraceMs);
  // A tick every 20 ms: the event loop ran through the grace.
  EXPECT_GE(hanging.ticks, platform::kStopGraceMs / 20 / 2);
  EXPECT_EQ(folder.ui.Messages(), std::vector<std::string>{"stopped one Broken"});
  const pid_t child = std::stoi(folder.dir.Read("lib/child.txt"));
  EXPECT_TRUE(WaitUntil([&] { return Gone(child); }));
}

// Closing the window during a run asks: No goes on with the run, Yes (here from File > quit)
// stops it and quits.
TEST_F(MainCommands, QuittingDuringARunAsksWhetherToStopIt) {
  folder.dir.Write("engine.sh", HangingEngine(false));
  StartWithLibrary();
  FrmMain->SelectMagazineAt(1);
  folder.ui.answers = {false, true};
  bool runningAfterNo = false;
  WhenHanging hanging(folder.dir.Path() + "lib/child.txt", [&] {
    FrmMain->close();
    runningAfterNo = FrmMain->Running() && FrmMain->isVisible();
    FrmMain->main_menu_quit->trigger();
  });
  FrmMain->main_bt_execute_magazine->click();
  EXPECT_TRUE(runningAfterNo);
  EXPECT_TRUE(folder.ui.answers.empty());
  EXPECT_EQ(std::count_if(folder.ui.shown.begin(), folder.ui.shown.end(),
                          [](const ScriptedUi::Shown& s) { return s.kind == "yesno"; }),
            2);
  EXPECT_FALSE(FrmMain->isVisible());
  EXPECT_FALSE(FrmMain->Running());
  const pid_t child = std::stoi(folder.dir.Read("lib/child.txt"));
  EXPECT_TRUE(WaitUntil([&] { return Gone(child); }));
}

// Engine > Run log lists every run, newest first; a selected run shows its arguments, working
// folder and whole output, read as UTF-8 or else in the code page; the selected run and all runs
// save to a file.
TEST_F(MainCommands, TheRunLogShowsAndSavesEveryRun) {
  folder.dir.Write("engine.sh",
                   "case \"$4\" in *fail*) printf 'broke on \\225\\134\\n'; exit 1;; esac\n"
                   "printf 'built \\350\\241\\250\\n'\n");
  StartWithLibrary();
  const size_t before = EngineRunLog().Runs().size();
  FrmMain->main_bt_execute_library->click();
  ASSERT_EQ(EngineRunLog().Runs().size(), before + 3);

  FrmMain->main_menu_e_runlog->trigger();
  ASSERT_TRUE(FrmRunLog->isVisible());
  QTreeWidget* list = FrmRunLog->LsRuns;
  ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(before + 3));
  EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(), "autumn.pmg (autumn.pmg)");
  EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "Broken (broken.pmg)");
  EXPECT_EQ(list->topLevelItem(1)->text(2).toStdString(), "Default");
  EXPECT_EQ(list->topLevelItem(1)->text(3).toStdString(), "exit 1");
  EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
  EXPECT_NE(FrmRunLog->EdRunText->toPlainText().indexOf(QStringLiteral("built 表")), -1);

  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->topLevelItem(1)).center());
  const QString text = FrmRunLog->EdRunText->toPlainText();
  const std::string lib = folder.dir.Path() + "lib/";
  for (const QString& part : {QStringLiteral("Broken (broken.pmg)|Default|exit 1|"),
                              QString::fromStdString(lib), QStringLiteral("  article/fail.txt\n")})
    EXPECT_NE(text.indexOf(part), -1) << part.toStdString() << " in " << text.toStdString();
  // The whole output ends the text, with no note of a cut.
  EXPECT_TRUE(text.endsWith(QStringLiteral("  design.css\n12 bytes:\nbroke on 表\n")))
      << text.toStdString();

  const std::string one = folder.dir.Path() + "one.txt";
  const std::string all = folder.dir.Path() + "all.txt";
  folder.ui.files = {one, all};
  QTest::mouseClick(FrmRunLog->runlog_bt_save, Qt::LeftButton);
  QTest::mouseClick(FrmRunLog->runlog_bt_save_all, Qt::LeftButton);
  EXPECT_EQ(QString::fromUtf8(folder.dir.Read("one.txt")), text);
  const QString saved = QString::fromUtf8(folder.dir.Read("all.txt"));
  for (const char* output : {"built 表\n", "broke on 表\n"})
    EXPECT_NE(saved.indexOf(QString::fromUtf8(output)), -1) << output;
  EXPECT_EQ(folder.ui.Messages(), (std::vector<std::string>{"Broken: failed: broke on \x95\x5c\n",
                                                            "summary 2/3 Broken"}));

  // A path that the code page cannot hold is refused; nothing is written.
  folder.ui.shown.clear();
  const std::string unheld = folder.dir.Path() + "\xF0\x9F\x98\x80.txt";
  folder.ui.files = {unheld};
  QTest::mouseClick(FrmRunLog->runlog_bt_save, Qt::LeftButton);
  ASSERT_EQ(folder.ui.Messages().size(), 1u);
  EXPECT_EQ(folder.ui.Messages()[0].rfind("no path ", 0), 0u) << folder.ui.Messages()[0];
  EXPECT_FALSE(std::filesystem::exists(unheld));

  // Left open during the next runs, the window lists them as they end, and the run chosen stays
  // chosen. A run ended by a signal says which.
  folder.dir.Write("engine.sh", "case \"$4\" in *fail*) kill -TERM $$;; esac\necho again\n");
  QTest::mouseClick(FrmMain->main_bt_execute_library, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return list->topLevelItemCount() == static_cast<int>(before + 6); }));
  EXPECT_EQ(list->currentItem(), list->topLevelItem(4));
  EXPECT_EQ(FrmRunLog->EdRunText->toPlainText(), text);
  EXPECT_EQ(list->topLevelItem(1)->text(3).toStdString(), "signal 15");
  // The close button hides the window; the log stays.
  QTest::mouseClick(FrmRunLog->runlog_bt_close, Qt::LeftButton);
  EXPECT_FALSE(FrmRunLog->isVisible());
  // Opened again it shows the newest run, also when that run was the one shown as it closed.
  for (int open = 0; open < 2; ++open) {
    FrmMain->main_menu_e_runlog->trigger();
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_NE(FrmRunLog->EdRunText->toPlainText().indexOf(QStringLiteral("again")), -1) << open;
    QTest::mouseClick(FrmRunLog->runlog_bt_close, Qt::LeftButton);
  }
}

// With the log open, the ended runs add their rows in front together, soon after: the rows
// already there stay the same items, and the selected run stays selected and shown.
TEST_F(MainCommands, TheOpenRunLogAddsARowPerRunAndRebuildsNothing) {
  StartWithLibrary();
  FrmMain->main_bt_execute_library->click();
  FrmMain->main_menu_e_runlog->trigger();
  ASSERT_TRUE(FrmRunLog->isVisible());
  QTreeWidget* list = FrmRunLog->LsRuns;
  const int before = list->topLevelItemCount();
  ASSERT_GE(before, 3);
  std::vector<QTreeWidgetItem*> rows;
  for (int i = 0; i < before; ++i) rows.push_back(list->topLevelItem(i));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->topLevelItem(1)).center());
  QTreeWidgetItem* selected = list->currentItem();
  ASSERT_EQ(selected, rows[1]);
  const QString shown = FrmRunLog->EdRunText->toPlainText();

  QTest::mouseClick(FrmMain->main_bt_execute_library, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return list->topLevelItemCount() == before + 3; }));
  for (int i = 0; i < before; ++i) EXPECT_EQ(list->topLevelItem(i + 3), rows[i]) << i;
  EXPECT_EQ(list->currentItem(), selected);
  EXPECT_EQ(FrmRunLog->EdRunText->toPlainText(), shown);
  EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(), "autumn.pmg (autumn.pmg)");
  EXPECT_TRUE(list->updatesEnabled());

  QTest::mouseClick(FrmRunLog->runlog_bt_close, Qt::LeftButton);
}

// Runs from the window keep the log within its budget, and the run log window follows it: while
// engines run it never shows an output that the log has let go, and closed it lets go of the run
// it showed.
TEST_F(MainCommands, TheRunLogWindowShowsNoOutputThatTheLogLetGo) {
  constexpr std::size_t kBudget = 8192;
  folder.dir.Write("engine.sh", "head -c 24576 /dev/zero | tr '\\0' x\nsleep 0.2\n");
  RunLogBudget budget(kBudget);
  StartWithLibrary();
  QTest::mouseClick(FrmMain->main_bt_execute_library, Qt::LeftButton);
  FrmMain->main_menu_e_runlog->trigger();
  ASSERT_TRUE(FrmRunLog->isVisible());
  const EngineRun& shown = EngineRunLog().Runs().front();
  ASSERT_EQ(shown.output.size(), kBudget);
  const QString output(64, QLatin1Char('x'));
  ASSERT_TRUE(FrmRunLog->EdRunText->toPlainText().contains(output));

  bool stale = false;
  std::size_t mostHeld = 0;
  std::size_t mostOutputs = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    stale = stale || (shown.output.empty() && FrmRunLog->EdRunText->toPlainText().contains(output));
    mostHeld = std::max(mostHeld, EngineRunLog().HeldBytes());
    mostOutputs = std::max(mostOutputs, HeldOutputBytes(EngineRunLog()));
  });
  poll.start(10);
  for (int round = 0; round < 2; ++round)
    QTest::mouseClick(FrmMain->main_bt_execute_library, Qt::LeftButton);
  poll.stop();
  EXPECT_TRUE(shown.output.empty());
  EXPECT_FALSE(stale);
  EXPECT_LE(mostHeld, kBudget);
  EXPECT_LE(mostOutputs, kBudget);
  EXPECT_GT(mostHeld, 0u);

  QTreeWidget* list = FrmRunLog->LsRuns;
  ASSERT_TRUE(WaitUntil(
      [&] { return list->topLevelItemCount() == static_cast<int>(EngineRunLog().Runs().size()); }));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->topLevelItem(0)).center());
  const QString newest = FrmRunLog->EdRunText->toPlainText();
  EXPECT_TRUE(newest.contains(output));
  EXPECT_TRUE(newest.endsWith(QStringLiteral("\ncut 16384"))) << newest.right(40).toStdString();
  QTest::mouseClick(FrmRunLog->runlog_bt_close, Qt::LeftButton);
  EXPECT_FALSE(FrmRunLog->isVisible());
  EXPECT_TRUE(FrmRunLog->EdRunText->document()->isEmpty());
}
