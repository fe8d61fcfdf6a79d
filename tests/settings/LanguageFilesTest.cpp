/*
 * Checks the language and settings files of the installed program folder, PWB_APPDIR, against what
 * the program asks of them. The parameterized fixture makes a reader there and switches it to the
 * file under test, so its tests run once for each language: they walk the shared caption keys, the
 * message table below and a set of failing reads and writes. The tests without a parameter read
 * the folder as it was installed, with the language left to the desktop. The code page and
 * IniReader belong to the whole process, so the fixture's tests put both back when they end.
 */
#include <gtest/gtest.h>

#include <errno.h>

#include <QString>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CaptionKeys.h"
#include "TempDir.h"
#include "TempUserFolders.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/MessageFormat.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "settings/ProgramSettings.h"
#include "settings/UIniFileReader.h"

using platform::FormatArg;

namespace {

// Each message with the kinds of the arguments its callers pass, in order.
const FormatArg kText = std::string("x");
// The LL makes this the integer kind of argument, which a text takes with %d, while kText needs
// %s. The value itself does not matter.
const FormatArg kNumber = 2LL;
// Order counts as well as kind: {kNumber, kText} wants a text with %d before %s. When a caller
// passes other arguments, its row here and the text in both language files have to change
// together.
const std::vector<std::pair<const char*, std::vector<FormatArg>>> kMessages = {
    {"exec_error_noeditor", {}},
    {"exec_error_desktopeditor", {kText}},
    {"exec_title_filenotfound", {}},
    {"exec_error_filenotfound", {kText}},
    {"exec_error_noexecute", {kNumber}},
    {"exec_error_notexecute", {kNumber}},
    {"exec_error_noperl", {}},
    {"exec_error_shortargs", {}},
    {"exec_error_emessage", {kText}},
    {"exec_error_program", {kText, kText, kText, kText}},
    {"exec_reason_notfound", {}},
    {"exec_reason_notexecutable", {}},
    {"exec_reason_denied", {}},
    {"exec_reason_other", {kNumber, kText}},
    {"exec_error_noengine", {kText, kText, kText}},
    {"exec_error_noopener", {kText}},
    {"exec_error_openerfailed", {kText}},
    {"exec_error_magazine", {kText, kText}},
    {"exec_error_failpipe", {}},
    {"exec_note_cut", {}},
    {"exec_note_signal", {kNumber}},
    {"doc_error_keydepth", {kText, kNumber, kNumber}},
    {"doc_error_budget", {kText, kNumber}},
    {"doc_error_linebreak", {}},
    {"doc_title_changed", {}},
    {"doc_ask_overwrite", {kText}},
    {"doc_saved_again", {kText}},
    {"doc_error_readonlyfolder", {kText, kText}},
    {"io_error_notfound", {kText, kText}},
    {"io_error_denied", {kText, kText}},
    {"io_error_diskfull", {kText, kText}},
    {"io_error_readonly", {kText, kText}},
    {"io_error_isfolder", {kText, kText}},
    {"io_error_notfolder", {kText, kText}},
    {"io_error_toolarge", {kText, kText}},
    {"io_error_other", {kText, kText}},
    {"io_error_loop", {kText, kText}},
    {"lib_error_partlyread", {kText}},
    {"lib_error_unreadable", {kText}},
    {"mag_error_unreadable", {kText}},
    {"mag_unreadable_name", {kText}},
    {"main_drop_refused", {kText}},
    {"main_error_recent", {kText}},
    {"main_error_location", {kText}},
    {"newlib_error_exists", {kText}},
    {"update_error_outside", {kText, kText}},
    {"update_from_library", {kText}},
    {"update_from_location", {kText, kText}},
    {"newlib_magazine_name", {kText}},
    {"main_loc_delete_title", {}},
    {"main_loc_delete", {kText}},
    {"edlayout_discard_title", {}},
    {"edlayout_discard", {}},
    {"main_tip_present", {kText}},
    {"main_tip_missing", {kText}},
    {"main_tip_missing_style", {kText}},
    {"main_tip_unnamed", {}},
    {"main_tip_omitted", {}},
    {"main_tip_folder_present", {kText}},
    {"main_tip_folder_created", {kText}},
    {"main_tip_library", {}},
    {"main_tip_location", {}},
    {"main_tip_magazine", {}},
    {"main_tip_d_library", {}},
    {"main_tip_f_library", {}},
    {"main_tip_d_location", {}},
    {"main_tip_f_location", {}},
    {"main_tip_d_magazine", {}},
    {"main_tip_f_magazine", {}},
    {"main_mag_done", {kText}},
    {"main_lib_done", {}},
    {"lib_nothing_changed", {}},
    {"main_tip_built", {kText}},
    {"main_tip_failed", {kText}},
    {"main_tip_stopped", {kText}},
    {"main_tip_notbuilt", {}},
    {"state_error_save", {kText, kText}},
    {"exec_stopped", {kText}},
    {"exec_stopped_one", {kText}},
    {"exec_warning_nolock", {kText}},
    {"main_lib_progress", {kNumber, kNumber, kText}},
    {"main_lib_summary", {kNumber, kNumber, kText}},
    {"main_quit_running_title", {}},
    {"main_quit_running", {}},
    {"runlog_result_exit", {kNumber}},
    {"runlog_result_signal", {kNumber}},
    {"runlog_result_stopped", {}},
    {"runlog_result_notstarted", {}},
    {"runlog_details", {kText, kText, kText, kText, kText, kText, kText, kNumber}},
    {"runlog_cut", {kNumber}},
    {"runlog_left_out", {kNumber}},
    {"runlog_filter", {}},
    {"main_filter_library", {}},
    {"runlog_error_path", {kText}},
    {"cli_usage", {}},
    {"cli_error_option", {kText}},
    {"cli_error_argument", {kText}},
    {"cli_error_edit", {kText}},
    {"cli_error_value", {kText}},
    {"cli_error_jobs", {kText, kNumber}},
    {"cli_error_shard", {kText}},
    {"cli_error_nolibrary", {}},
    {"cli_error_codepage", {kText}},
    {"cli_error_library", {kText}},
    {"cli_error_location", {kText}},
    {"cli_error_magazine", {kText}},
    {"cli_error_nomagazines", {kText}},
    {"cli_error_unexpected", {kText}},
    {"cli_shard_empty", {kNumber, kNumber}},
    {"cli_watch_refused", {kNumber}},
    {"cli_error_report", {kText, kText}},
    {"cli_error_output", {kText}},
    {"cli_built", {kText, kText, kText}},
    {"cli_stopped", {kText, kText, kText}},
    {"cli_refused", {kText, kText}},
    {"cli_failed", {kText, kText, kNumber, kText}},
    {"main_error_nolayoutcss", {kText}},
    {"main_error_nodisplay", {}},
    {"main_error_codepage", {kText, kText}},
    {"main_reg_register", {}},
    {"main_reg_delete", {}},
    {"main_settings_user_header", {kText}},
    {"reg_error_register", {kText}},
    {"reg_error_unregister", {kText}},
    {"reg_error_storesize", {kText, kNumber}},
    {"reg_error_keydepth", {kText, kNumber}},
    {"reg_error_keycount", {kText, kNumber}},
    {"reg_stopped_register", {}},
    {"reg_stopped_unregister", {}},
    {"main_loc_new_title", {}},
    {"main_loc_new_blank", {kText}},
    {"main_loc_new_notfound", {kText}},
    {"main_loc_creating", {kText}},
    {"uploc_error_period", {}},
    {"uploc_error_equals", {}},
    {"uploc_error_linebreak", {}},
    {"uploc_error_empty", {}},
    {"uploc_error_builtin", {kText}},
    {"uploc_error_taken", {kText}},
    {"uploc_error_codepage", {kText}},
    {"update_error_codepage", {kText, kText}},
    {"update_error_linebreak", {kText}},
    {"update_error_length", {kText, kNumber}},
    {"update_note_toolong", {kText, kNumber, kNumber}},
    {"newmag_fillall", {}},
    {"newmag_error_equals", {}},
    {"newmag_error_linebreak", {}},
    {"newmag_error_codepage", {kText}},
    {"newmag_title_listed", {}},
    {"newmag_ask_listed", {kText, kText}},
    {"newmag_filter", {}},
    {"edlayout_new", {}},
    {"edlayout_error_codepage", {kText, kText}},
    {"edlayout_error_toolarge", {kNumber}},
    {"ver_copyright", {kText, kText}},
};

// rfind with position 0 can match at the start alone, so this tests a prefix without searching the
// rest of the key.
bool IsMenuItem(const std::string& key) {
  return key.rfind("main_menu_", 0) == 0 || key.rfind("main_pop_", 0) == 0;
}

// Labels (the version window's too) and buttons may mark a mnemonic, as menu items do; titles,
// group boxes and cells show every "&" as it is.
bool MayHaveMnemonic(const std::string& key) {
  // The kind of a control is read from its key: "ver_" must begin it, while "_lb_" and "_bt_" may
  // stand anywhere, as in "main_bt_edit_library". A key that follows none of these patterns is
  // held to the stricter rule of no "&" at all.
  return IsMenuItem(key) || key.rfind("ver_", 0) == 0 || key.find("_lb_") != std::string::npos ||
         key.find("_bt_") != std::string::npos;
}

// The mnemonics that a caption marks: "&" before a character other than "&".
int Mnemonics(const std::string& caption) {
  // A doubled "&" is a literal one and marks nothing, so "a&&b" gives 0 and "Edi&t" gives 1.
  int count = 0;
  // Comparing i + 1 with the size keeps caption[i + 1] in range and lets an empty caption through
  // without a wrapped subtraction. An "&" at the very end has nothing to mark and is not counted.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') ++count;
    // Steps over the character after the "&" too, so that the second half of a pair cannot start a
    // mark. In "&&&T" the pair at 0 and 1 is skipped, and the "&" at 2 counts for the T.
    ++i;
  }
  return count;
}

// A text that the code page holds exactly, without a replaced character.
void ExpectCleanText(const std::string& key, const std::string& text) {
  QString unicode = platform::ToUnicode(text);
  // U+FFFD is the character that stands for bytes which could not be decoded.
  EXPECT_FALSE(unicode.contains(QChar(0xFFFD))) << key;
  // The way back catches bytes that decode to a character but would be written as different bytes.
  EXPECT_EQ(platform::FromUnicode(unicode), text) << key;
}

// The installed program folder, with the settings file the build put there.
class LanguageFileTest : public ::testing::TestWithParam<const char*> {
 protected:
  // The constructor already opens the desktop's language file, and OpenLanguage then puts the one
  // under test in its place. The code page comes from the settings that the constructor reads, so
  // the reader must exist before any text is converted.
  void SetUp() override {
    reader = std::make_unique<TIniFileReader>(std::string(PWB_APPDIR) + "/PelorinWebBuilder4");
    reader->OpenLanguage(GetParam());
  }
  void TearDown() override { platform::SetCodePage(""); }

  // Held by pointer because it is made in SetUp. It outlives the test body but not the fixture,
  // which matters to a test that hands it to IniReader.
  std::unique_ptr<TIniFileReader> reader;
};

TEST_P(LanguageFileTest, EveryCaptionIsThere) {
  // ReadCaption returns this default for a missing key but an empty string for a key with an empty
  // value, so the two faults are told apart below.
  const std::string absent = "(absent)";
  for (const auto& window : kCaptionKeys) {
    for (const char* key : window) {
      std::string caption = reader->ReadCaption(key, absent);
      EXPECT_NE(caption, absent) << key;
      EXPECT_FALSE(caption.empty()) << key;
      // Two marks in one caption would leave its mnemonic ambiguous. Where "&" is shown as it is,
      // even a doubled one would appear as two characters, so none may occur.
      if (MayHaveMnemonic(key))
        EXPECT_LE(Mnemonics(caption), 1) << key;
      else
        EXPECT_EQ(caption.find('&'), std::string::npos) << key;
      ExpectCleanText(key, caption);
    }
  }
}

// The reader shows a text that does not fit its arguments by its key, so each text is formatted
// here as it is written.
TEST_P(LanguageFileTest, EveryMessageTakesExactlyItsArguments) {
  for (const auto& [key, args] : kMessages) {
    // Taken straight from the file, past ReadMessage, which would hide a bad text behind its key.
    const std::optional<std::string> format = reader->LanguageFile->ReadValue("Message", key);
    // Ends the test at the first missing key, since the next line dereferences the value.
    ASSERT_TRUE(format) << key;
    EXPECT_NO_THROW(platform::FormatText(*format, args)) << key;
    // Extra arguments are ignored in formatting, so success above does not prove that all are
    // used. Without the last one the text must fail: "%s" for {kText, kText} would still format
    // with one argument and be caught here. A message without arguments needs no such check, as
    // any placeholder in it already throws above.
    if (!args.empty()) {
      std::vector<FormatArg> fewer(args.begin(), args.end() - 1);
      EXPECT_THROW(platform::FormatText(*format, fewer), platform::EFormatError) << key;
    }
    const std::string text = reader->ReadMessage(key, args);
    EXPECT_FALSE(text.empty()) << key;
    ExpectCleanText(key, text);
  }
}

// A failed read or write reads in the user's language and names the file, with the system's
// wording only after it.
TEST_P(LanguageFileTest, InOutErrorsAreToldInTheLanguageWithTheirFile) {
  // EInOutError takes its words from this global reader, so it must be set before the first error
  // is made.
  IniReader = reader.get();
  TempDir temp;
  temp.Write("file.txt", "x");
  // The folder "gone" is never made, so writing below it fails with ENOENT.
  const std::string missing = temp.Path() + "gone/lib.plb";
  const std::string loop = temp.Path() + "loop.plb";
  // The target is relative to the link's own folder, so the link points to itself and opening it
  // fails with ELOOP.
  std::filesystem::create_symlink("loop.plb", loop);
  struct Case {
    const char* key;
    std::string path;
    std::function<void()> fail;
  };
  // Makes the error straight from its code, so that no full disk or read-only file system is
  // needed. The path and code are captured by value because the parameters are gone when the
  // returned function runs.
  const auto raise = [](const std::string& path, int code) {
    return [path, code] { throw platform::EInOutError(path, code); };
  };
  const Case cases[] = {
      {"io_error_notfound", missing, [&] { platform::WriteWholeFile(missing, "x"); }},
      {"io_error_isfolder", temp.Path(), [&] { platform::CheckRegularFile(temp.Path()); }},
      {"io_error_notfolder", temp.Path() + "file.txt/lib.plb",
       [&] { platform::WriteWholeFile(temp.Path() + "file.txt/lib.plb", "x"); }},
      {"io_error_denied", missing, raise(missing, EACCES)},
      {"io_error_diskfull", missing, raise(missing, ENOSPC)},
      {"io_error_readonly", missing, raise(missing, EROFS)},
      {"io_error_other", missing, raise(missing, EIO)},
      {"io_error_loop", loop,
       [&] {
         std::string bytes;
         platform::ReadWholeFile(loop, bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Stands in for the system's wording, the second argument, to find where the text puts it.
    // With "denied: %s (%s)" the part before is "denied: <path> (" and the part after is ")". This
    // relies on the text using both arguments, or the marker would not be found.
    const std::string marker = "\x01";
    const std::string expected = reader->ReadMessage(c.key, {platform::ShownPath(c.path), marker});
    const std::string before = expected.substr(0, expected.find(marker));
    const std::string after = expected.substr(expected.find(marker) + marker.size());
    try {
      c.fail();
      ADD_FAILURE() << "did not fail";
    } catch (const platform::EInOutError& error) {
      const std::string text = error.what();
      // The language's words must enclose the error from both ends, and the system's wording must
      // lie somewhere in the text as well.
      EXPECT_TRUE(text.starts_with(before) && text.ends_with(after)) << text;
      EXPECT_NE(text.find("I/O error"), std::string::npos) << text;
    }
  }
  // A language file that cannot be read fails with an error of the same kind; the first one
  // keeps the system's wording.
  reader->OpenLanguage("../");
  // The whole fallback text is compared here: the code, the system's words, then the path. Looking
  // up a message in the unreadable file must neither replace this error nor recurse.
  EXPECT_EQ(
      platform::EInOutError(missing, ENOENT).what(),
      "I/O error 2 (" + std::string(std::strerror(ENOENT)) + "): " + platform::ShownPath(missing));
  // The fixture destroys the reader after the test, and IniReader must not be left pointing at it.
  IniReader = nullptr;
}

// Test names may not contain a dot, so "Japanese.lng" becomes "Japanese". A name without a dot is
// kept whole.
std::string FileLabel(const ::testing::TestParamInfo<const char*>& file) {
  std::string name = file.param;
  return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Installed, LanguageFileTest,
                         ::testing::Values("Japanese.lng", "English.lng"), FileLabel);

// The shipped settings leave the language to the desktop; both files are in CP932.
TEST(InstalledSettingsTest, TheLanguageIsTheDesktopsInCp932) {
  // Points the user's folders elsewhere, so that settings of whoever runs the test cannot override
  // the installed ones.
  TempUserFolders user;
  const struct {
    const char* lang;
    const char* file;
    const char* caption;
    const char* message;
  } cases[] = {
      {"ja_JP.UTF-8", "Japanese.lng", "編集(&T)",
       "ロケーション「x」はありません。\r\n新しく作成しますか？"},
      {"C.UTF-8", "English.lng", "Edi&t", "There is no location \"x\".\r\nCreate it?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    // LANG decides only while LC_ALL and LC_MESSAGES are unset or empty. It has to be set before
    // the reader is made, since the language is chosen in the constructor.
    setenv("LANG", c.lang, 1);
    TIniFileReader reader(std::string(PWB_APPDIR) + "/PelorinWebBuilder4");
    EXPECT_EQ(reader.LanguageFileName, c.file);
    EXPECT_EQ(platform::CodePage(), "CP932");
    // The reader gives CP932 bytes and the expected literals are UTF-8, so both sides are compared
    // as Unicode.
    EXPECT_EQ(platform::ToUnicode(reader.ReadCaption("main_bt_edit_library", "")),
              QString::fromUtf8(c.caption));
    EXPECT_EQ(platform::ToUnicode(reader.ReadMessage("main_loc_new_notfound", {std::string("x")})),
              QString::fromUtf8(c.message));
  }
  TIniFileReader reader(std::string(PWB_APPDIR) + "/PelorinWebBuilder4");
  using S = ProgramSetting;
  // These must come with a value. Lang, FontSize, CodePage and Jobs are not asked for here.
  for (S setting :
       {S::PerlPath, S::Engine, S::EngineSetting, S::Document, S::WebDocument, S::SrcPath})
    EXPECT_NE(reader.ReadSetting(setting), "") << ProgramSettingOf(setting).key;
  // No editor that a fresh desktop may lack: the desktop's own editor for text.
  EXPECT_EQ(reader.ReadSetting(S::EditorPath), "");
}

// The shipped file has a line for every setting, in the table's order, and no other key, so that
// the commented copy for the user's own file shows every setting.
TEST(InstalledSettingsTest, EverySettingHasItsLineInTheTablesOrder) {
  // The file is read line by line, not through the reader, because the order of the lines and any
  // unknown key matter here.
  std::vector<std::string> keys;
  std::ifstream file(std::string(PWB_APPDIR) + "/PelorinWebBuilder.ini");
  ASSERT_TRUE(file);
  for (std::string line; std::getline(file, line);) {
    // getline removes the "\n" but leaves the "\r" of a CRLF ending. Without this a blank line
    // would hold "\r" and be taken for a key.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Comments and section headings are passed over, so a setting that is commented out counts as
    // missing. "Jobs=4" gives "Jobs", and a line without "=" is kept whole and shows up as a
    // difference.
    if (!line.empty() && line[0] != ';' && line[0] != '[')
      keys.push_back(line.substr(0, line.find('=')));
  }
  std::vector<std::string> rows;
  for (const ProgramSettingRow& row : ProgramSettings()) rows.push_back(row.key);
  // Comparing the lists as a whole also catches a duplicate key or two lines that changed places.
  EXPECT_EQ(keys, rows);
}

}  // namespace
