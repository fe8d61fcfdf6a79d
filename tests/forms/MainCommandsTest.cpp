#include <gtest/gtest.h>

#include <QAction>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "ProgramStart.h"
#include "documents/ULibraryReader.h"
#include "forms/UFrmMain.h"
#include "forms/UFrmProgress.h"
#include "forms/controls/ListBox.h"

namespace {

// Records the path it was given beside itself.
const char* const kEditor =
    "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/edited.part\"\n"
    "mv \"$(dirname \"$0\")/edited.part\" \"$(dirname \"$0\")/edited.txt\"\n";
// Stands in for the desktop's opener in the same way.
const char* const kOpener =
    "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened.part\"\n"
    "mv \"$(dirname \"$0\")/opened.part\" \"$(dirname \"$0\")/opened.txt\"\n";
// Run by /bin/sh: prints its version, or records the article it builds in the library folder and
// fails for an article named "fail".
const char* const kEngine =
    "if [ \"$1\" = -version ]; then echo 'test engine 2.0'; exit 0; fi\n"
    "printf '%s\\n' \"$4\" >> runs.txt\nsleep 0.2\n"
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
        "exec_error_emessage=failed: %s\r\n");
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
      {"settings", trigger(FrmMain->main_menu_b_setting), "edited.txt",
       app + "PelorinWebBuilder.ini"},
      {"sources", trigger(FrmMain->main_menu_b_develop), "bin/opened.txt", app + "src/"},
      {"engine settings", trigger(FrmMain->main_menu_e_setting), "edited.txt", app + "engine.ini"},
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

// Without a working editor the settings that name it still open, with the desktop's opener.
TEST_F(MainCommands, TheProgramSettingsOpenWithoutAWorkingEditor) {
  const std::string settings = folder.dir.Path() + "PelorinWebBuilder.ini";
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

TEST_F(MainCommands, ALibraryRunWithAFailureRunsAllWithTheWindowBlockedAndReportsNoSuccess) {
  StartWithLibrary();
  bool progressShown = false;
  bool shownAfterEsc = false;
  QTimer::singleShot(50, [&] {
    progressShown = FrmProgress->isVisible();
    // Esc does not hide the progress of a run that goes on.
    QTest::keyClick(FrmProgress, Qt::Key_Escape);
    shownAfterEsc = FrmProgress->isVisible();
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
  EXPECT_TRUE(shownAfterEsc);
  EXPECT_EQ(Runs(), (std::vector<std::string>{"spring/spring.txt", "article/fail.txt",
                                              "article/autumn.txt"}));
  EXPECT_EQ(folder.ui.Messages(), (std::vector<std::string>{"failed: engine broke\n"}));
  EXPECT_FALSE(FrmProgress->isVisible());
  EXPECT_EQ(FrmProgress->ProgressBar1->value(), 2);
  EXPECT_EQ(FrmProgress->ProgressBar1->maximum(), 2);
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
