/*
 * Opens the program's dialogs with real clicks and checks how a picked path is stored, and what
 * empty fields show as inherited values. The fixture writes a small library into a temporary
 * folder and starts the program on it. Picks are queued in folder.ui.files before a dialog opens,
 * and folder.ui.shown records each dialog or message afterwards. WhileModal opens a dialog with
 * one callable and runs the other while it is up, so edits are checked inside it and the records
 * after it.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ProgramStart.h"
#include "WhileModal.h"
#include "documents/ULocationReader.h"
#include "forms/controls/ComboBox.h"
#include "forms/main/UFrmMain.h"
#include "forms/settings/UFrmNewMagazine.h"
#include "forms/settings/UFrmUpdateLibrary.h"
#include "forms/settings/UFrmUpdateLocation.h"
#include "forms/settings/UFrmUpdateMagazine.h"
#include "settings/UIniFileReader.h"

namespace {

// Office sets only a cover and a destination folder, so the dictionary and the style sheet still
// come from the library when it is selected. The placeholder test depends on this mix.
const char* const kLibrary =
    "Name=L\r\nDir.Magazine=magazine\\\r\nDefault.File.Dictionary=dic\\dictionary.txt\r\n"
    "Default.Dir.Destination=public\\\r\nDefault.File.LayoutCSS=layout.css\r\n"
    "File.Magazine=one.pmg\r\nLocation=Office\r\nLocation.Office.File.Cover=office.html\r\n"
    "Location.Office.Dir.Destination=office\\\r\n";

// A library with a dictionary folder and a magazine, and a folder beside it.
class BrowseButtons : public testing::Test {
 protected:
  // The files are written before Start, which opens the library from disk. If the main window does
  // not show, the fatal assertion keeps the test body from running, so the tests use the form
  // pointers without checking them.
  void SetUp() override {
    folder.WriteVersion("appliname=A\r\n");
    folder.dir.Write("test.lng", ReadBytes(PWB_APPDIR "/English.lng"));
    folder.dir.Write("lib/library.plb", kLibrary);
    folder.dir.Write("lib/magazine/one.pmg", "Name=One\r\n");
    folder.dir.Write("lib/dic/dictionary.txt", "");
    folder.dir.Write("outside/words.txt", "");
    folder.Start({Lib() + "library.plb"});
    ASSERT_TRUE(folder.Show());
  }
  // Ends in a slash, so a relative name can be appended directly.
  std::string Lib() const { return folder.dir.Path() + "lib/"; }

  ProgramStart folder;
};

// One click on a browse button of the library dialog, with the scripted answer and the expected
// outcome.
struct PickCase {
  const char* what;
  const char* button;
  const char* edit;
  // The pick, below the temporary folder; nullopt cancels.
  std::optional<std::string> pick;
  // The dialog asked for and where it started, below the temporary folder.
  const char* kind;
  // Checked for refused and cancelled picks too, since the dialog is asked for before its answer
  // is known.
  const char* start;
  // What the edit shows afterwards, and whether a refusal was shown.
  const char* shown;
  bool refused;
};

TEST_F(BrowseButtons, APickInTheLibraryDialogIsStoredRelativeToItsFolder) {
  // Stored paths use backslashes and a folder ends in one, so lib/texts becomes "texts\" and the
  // library folder itself ".\". No case presses OK, so the dictionary picked in the first case is
  // gone again when later ones expect "dic\dictionary.txt".
  const PickCase cases[] = {
      {"a file inside", "uplib_bt_open_dictionary", "EdDictionary", "lib/dic/words.txt", "open",
       "lib/dic/", "dic\\words.txt", false},
      {"a file in a subfolder of a folder not yet named", "uplib_bt_open_cover", "EdCover",
       "lib/template/a/cover.html", "open", "lib/", "template\\a\\cover.html", false},
      {"a folder", "uplib_bt_open_articledir", "EdArticleDir", "lib/texts", "folder", "lib/",
       "texts\\", false},
      {"the library folder itself", "uplib_bt_open_articledir", "EdArticleDir", "lib", "folder",
       "lib/", ".\\", false},
      // A style sheet lies in the destination folder.
      {"a style sheet", "uplib_bt_open_layoutcss", "EdLayoutCSS", "lib/public/wide.css", "open",
       "lib/public/", "wide.css", false},
      {"a style sheet beside the destination folder", "uplib_bt_open_layoutcss", "EdLayoutCSS",
       "lib/wide.css", "open", "lib/public/", "layout.css", true},
      {"a file outside", "uplib_bt_open_dictionary", "EdDictionary", "outside/words.txt", "open",
       "lib/dic/", "dic\\dictionary.txt", true},
      {"a cancelled dialog", "uplib_bt_open_dictionary", "EdDictionary", std::nullopt, "open",
       "lib/dic/", "dic\\dictionary.txt", false},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.what);
    folder.ui.shown.clear();
    // The explicit std::optional gives both branches of the conditional a common type. A nullopt
    // entry is queued as well, because a cancelled dialog also takes an answer.
    folder.ui.files.push_back(c.pick ? std::optional(folder.dir.Path() + *c.pick) : std::nullopt);
    WhileModal(
        FrmUpdateLibrary, [] { QTest::mouseClick(FrmMain->main_bt_edit_library, Qt::LeftButton); },
        [&] {
          QTest::mouseClick(FrmUpdateLibrary->Button(c.button), Qt::LeftButton);
          EXPECT_EQ(FrmUpdateLibrary->Edit(c.edit)->text().toStdString(), c.shown);
        });
    ASSERT_GE(folder.ui.shown.size(), 1u);
    // The file dialog is the first record; a refusal follows it. Messages() leaves file dialogs
    // out, so it is empty unless the pick was refused.
    EXPECT_EQ(folder.ui.shown[0].kind, c.kind);
    EXPECT_EQ(folder.ui.shown[0].folder, folder.dir.Path() + c.start);
    ASSERT_EQ(folder.ui.Messages().size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_NE(folder.ui.Messages()[0].find(" lies outside the folder "), std::string::npos)
          << folder.ui.Messages()[0];
    }
  }
}

TEST_F(BrowseButtons, OkSavesThePickedPath) {
  folder.ui.files.push_back(folder.dir.Path() + "lib/dic/words.txt");
  // True because the OK click closes the dialog; the browse button alone would leave it open.
  EXPECT_TRUE(WhileModal(
      FrmUpdateLibrary, [] { QTest::mouseClick(FrmMain->main_bt_edit_library, Qt::LeftButton); },
      [] {
        QTest::mouseClick(FrmUpdateLibrary->Button("uplib_bt_open_dictionary"), Qt::LeftButton);
        QTest::mouseClick(FrmUpdateLibrary->Button("uplib_bt_ok"), Qt::LeftButton);
      }));
  // Searching for the key, the value and the line end together rules out an absolute path or a
  // leftover of the old value.
  EXPECT_NE(folder.dir.Read("lib/library.plb").find("Default.File.Dictionary=dic\\words.txt\r\n"),
            std::string::npos);
}

TEST_F(BrowseButtons, TheNewMagazineDialogStoresAPickRelativeToTheMagazineFolder) {
  // The filter is the language file's.
  std::string language = folder.dir.Read("test.lng");
  // The prefix goes in right after the equals sign. The language file is rewritten after SetUp
  // started the program, so finding "Own " in the dialog shows that the text is not fixed at the
  // start.
  const std::string filter = "newmag_filter=";
  language.insert(language.find(filter) + filter.size(), "Own ");
  folder.dir.Write("test.lng", language);
  const struct {
    const char* pick;
    const char* shown;
    bool refused;
  } cases[] = {
      {"lib/magazine/two.pmg", "two.pmg", false},
      {"lib/magazine/2027/spring.pmg", "2027\\spring.pmg", false},
      {"lib/other.pmg", "", true},
  };
  // A refused pick leaves the field empty, as it was when the dialog opened. Each pick starts in
  // the magazine folder, whatever the case before it chose.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pick);
    folder.ui.shown.clear();
    folder.ui.files.push_back(folder.dir.Path() + c.pick);
    WhileModal(
        FrmNewMagazine, [] { FrmMain->main_pop_append->trigger(); },
        [&] {
          QTest::mouseClick(FrmNewMagazine->newmag_bt_open, Qt::LeftButton);
          EXPECT_EQ(FrmNewMagazine->EdFileName->text().toStdString(), c.shown);
        });
    ASSERT_GE(folder.ui.shown.size(), 1u);
    EXPECT_EQ(folder.ui.shown[0].folder, Lib() + "magazine/");
    EXPECT_EQ(folder.ui.shown[0].text, "Own Magazine File (.pmg)|*.PMG");
    EXPECT_EQ(folder.ui.Messages().size(), c.refused ? 1u : 0u);
  }
}

// An empty field shows what it inherits and from where, after the location selected now.
using InheritedPlaceholders = BrowseButtons;

TEST_F(InheritedPlaceholders, FollowTheSelectedLocation) {
  // Opens the dialog through its button in the main window and collects the placeholders in a
  // fixed order of edit names. The caller passes the lookup because the two dialogs are of
  // different types.
  const auto placeholders = [](QDialog* dialog, const auto& find) {
    std::vector<std::string> texts;
    WhileModal(
        dialog,
        [dialog] {
          QTest::mouseClick(dialog == FrmUpdateLocation ? FrmMain->main_bt_edit_location
                                                        : FrmMain->main_bt_edit_magazine,
                            Qt::LeftButton);
        },
        [&] {
          // A name the dialog does not have is skipped, so the location dialog gives three texts
          // where the magazine dialog gives four.
          for (const char* edit : {"EdDictionary", "EdCover", "EdDirDestination", "EdLayoutCSS"})
            if (QLineEdit* field = find(edit))
              texts.push_back(field->placeholderText().toStdString());
        });
    return texts;
  };
  const auto magazine = [&] {
    return placeholders(FrmUpdateMagazine,
                        [](const char* name) { return FrmUpdateMagazine->Edit(name); });
  };
  EXPECT_EQ(magazine(), (std::vector<std::string>{"dic\\dictionary.txt (from the library)", "",
                                                  "public\\ (from the library)",
                                                  "layout.css (from the library)"}));
  ComboBox* box = FrmMain->CbLocation;
  // The popup is opened first so that its rows have a place to click. Row 1 is Office, which the
  // assertion on CurrentLocation confirms.
  box->showPopup();
  QAbstractItemView* view = box->view();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(1, 0)).center());
  ASSERT_EQ(FrmMain->CurrentLocation->Name, "Office");
  // Only the two values that Office sets change their source: the cover was empty and is now
  // office.html, and the destination goes from "public\" to "office\".
  EXPECT_EQ(magazine(),
            (std::vector<std::string>{
                "dic\\dictionary.txt (from the library)", "office.html (from the location Office)",
                "office\\ (from the location Office)", "layout.css (from the library)"}));
  // The location's own dialog shows the library's values; its folder row is EdDestinationDir.
  EXPECT_EQ(placeholders(FrmUpdateLocation,
                         [](const char* name) { return FrmUpdateLocation->Edit(name); }),
            (std::vector<std::string>{"dic\\dictionary.txt (from the library)", "",
                                      "layout.css (from the library)"}));
  EXPECT_TRUE(folder.ui.Messages().empty());
}

}  // namespace
