#include <gtest/gtest.h>

#include <errno.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "NotAFile.h"
#include "TempDir.h"
#include "TempUserFolders.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "settings/UIniFileReader.h"

using platform::FormatArg;

namespace {

// A window as the reader sees it; every component starts with its own name as its caption.
class FakeForm : public TranslatableForm {
 public:
  struct Component {
    ComponentType kind;
    std::string name;
    std::string caption;
  };

  // The name is copied into name_ before it is moved into caption_, because members are
  // initialized in order of declaration. With caption_ declared first, name_ would be copied from
  // an emptied string.
  FakeForm(std::string name, std::vector<Component> components)
      : name_(name), caption_(std::move(name)), components_(std::move(components)) {}

  std::string FormName() const override { return name_; }
  std::string FormCaption() const override { return caption_; }
  void SetFormCaption(const std::string& caption) override { caption_ = caption; }
  int ComponentCount() const override { return static_cast<int>(components_.size()); }
  // Indexes are not checked here or in the methods below: the caller must stay within 0 to
  // ComponentCount() - 1.
  ComponentType ComponentKind(int i) const override { return components_[i].kind; }
  std::string ComponentName(int i) const override { return components_[i].name; }
  std::string ComponentCaption(int i) const override { return components_[i].caption; }
  void SetComponentCaption(int i, const std::string& caption) override {
    components_[i].caption = caption;
  }

  // The window's own caption comes first, so the list is one longer than the components: six
  // entries for SampleForm.
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions{caption_};
    for (const Component& c : components_) captions.push_back(c.caption);
    return captions;
  }

 private:
  std::string name_;
  std::string caption_;
  std::vector<Component> components_;
};

// Captions equal to the names make an untouched component easy to tell. gb_missing is left out of
// the language files, and EdName is of a kind that is not translated.
FakeForm SampleForm() {
  return FakeForm("FrmSample", {{ComponentType::Label, "lb_name", "lb_name"},
                                {ComponentType::Button, "bt_ok", "bt_ok"},
                                {ComponentType::GroupBox, "gb_missing", "gb_missing"},
                                {ComponentType::MenuItem, "menu_file", "menu_file"},
                                {ComponentType::Other, "EdName", "EdName"}});
}

// Lang is relative to the program folder and written with a backslash. The language file itself is
// not made by the fixture.
const char kSettings[] = "[PelorinWebBuilder]\r\nLang=lang\\Test.lng\r\nEditorPath=/bin/ed\r\n";
const char kVersion[] = "appliname=PelorinWebBuilder\r\nversion=4.0.0\r\n";

// A program folder with its settings, language and version files.
class IniFileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("PelorinWebBuilder.ini", kSettings);
    WriteLanguage("");
    dir.Write("version.txt", kVersion);
  }
  void TearDown() override { platform::SetCodePage(""); }

  // No program is written under this name: the reader just takes the folder and the program's name
  // from the path.
  std::string Program() const { return dir.Path() + "PelorinWebBuilder4"; }
  void WriteLanguage(const std::string& bytes) const { dir.Write("lang/Test.lng", bytes); }
  // Rewrites the language file and creates a new reader on each call, because a reader made
  // earlier would still hold the previous text.
  std::string Message(const std::string& text, const std::vector<FormatArg>& args) const {
    WriteLanguage("[Message]\r\nkey=" + text + "\r\n");
    return TIniFileReader(Program()).ReadMessage("key", args);
  }

  TempDir dir;
  // Keeps the real user's own settings out of every reader.
  TempUserFolders user;
};

TEST_F(IniFileReaderTest, OpensTheFilesBesideTheProgram) {
  TIniFileReader reader(Program());
  EXPECT_EQ(reader.AppDir, dir.Path());
  EXPECT_EQ(reader.ExeName, "PelorinWebBuilder4");
  // The name has no "4", so it is not simply the program's name with another ending.
  EXPECT_EQ(reader.SettingsFileName, "PelorinWebBuilder.ini");
  EXPECT_EQ(reader.LanguageFileName, "lang\\Test.lng");
  EXPECT_EQ(reader.ReadSetting(ProgramSetting::EditorPath), "/bin/ed");
  EXPECT_EQ(reader.ReadSetting(ProgramSetting::PerlPath), "");
  // The settings hold no CodePage key here, so this is the default.
  EXPECT_EQ(platform::CodePage(), "CP932");
}

TEST_F(IniFileReaderTest, SettingsAreReadAfreshButTheLanguageIsChosenOnce) {
  WriteLanguage("[Caption]\r\nbt_ok=OK\r\n");
  TIniFileReader reader(Program());
  // Both keys change after the reader was made. EditorPath must follow, while the new Lang must
  // not: the caption still comes from Test.lng.
  dir.Write("PelorinWebBuilder.ini", "[PelorinWebBuilder]\r\nLang=Other.lng\r\nEditorPath=vi\r\n");
  EXPECT_EQ(reader.ReadSetting(ProgramSetting::EditorPath), "vi");
  EXPECT_EQ(reader.ReadCaption("bt_ok", "default"), "OK");
}

// The user's own file, beside the program's: each key of the user's file wins, also when empty;
// the others come from the program's file.
TEST_F(IniFileReaderTest, TheUsersFileOverridesKeyByKey) {
  dir.Write("PelorinWebBuilder.ini",
            "[PelorinWebBuilder]\r\nLang=lang\\Test.lng\r\nEditorPath=/bin/ed\r\n"
            "PerlPath=/usr/bin/perl\r\nJobs=4\r\n");
  struct Case {
    const char* what;
    std::optional<std::string> own;  // the user's file; nullopt: none
    std::string editor, perl, jobs;
  };
  // An empty value of the user's hides the program's, but what is then read depends on the
  // setting: EditorPath gives an empty text, Jobs gives "1". A key after ";" counts as absent, so
  // the program's value shows through.
  const Case cases[] = {
      {"no file of the user's", std::nullopt, "/bin/ed", "/usr/bin/perl", "4"},
      {"one key", "[PelorinWebBuilder]\r\nEditorPath=vi\r\n", "vi", "/usr/bin/perl", "4"},
      {"keys in other letters", "[pelorinwebbuilder]\r\neditorpath=vi\r\n", "vi", "/usr/bin/perl",
       "4"},
      {"empty values", "[PelorinWebBuilder]\r\nEditorPath=\r\nJobs=\r\n", "", "/usr/bin/perl", "1"},
      {"commented keys", "[PelorinWebBuilder]\r\n;EditorPath=vi\r\n;Jobs=2\r\n", "/bin/ed",
       "/usr/bin/perl", "4"},
      {"another section", "[Other]\r\nEditorPath=vi\r\n", "/bin/ed", "/usr/bin/perl", "4"},
  };
  const std::string own = user.Config() + "PelorinWebBuilder/PelorinWebBuilder.ini";
  // Created once, before the loop, so that the cases also show that one reader notices the user's
  // file appearing, changing and going.
  TIniFileReader reader(Program());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read afresh: the same reader sees every change of the user's file.
    std::filesystem::remove(own);
    // The removal above does not fail when there is no file, so the first case and a case without
    // a file need no check of their own.
    if (c.own) user.dir.Write("config/PelorinWebBuilder/PelorinWebBuilder.ini", *c.own);
    EXPECT_EQ(reader.ReadSetting(ProgramSetting::EditorPath), c.editor);
    EXPECT_EQ(reader.ReadSetting(ProgramSetting::PerlPath), c.perl);
    EXPECT_EQ(reader.ReadSetting(ProgramSetting::Jobs), c.jobs);
  }
}

// The administrator's file in the settings folder for every user lies between the two: each of
// its keys wins over the program folder's, also when empty, and each key of the user's over it.
TEST_F(IniFileReaderTest, TheSystemsFileOverridesTheProgramsAndTheUsersOverridesIt) {
  dir.Write("PelorinWebBuilder.ini",
            "[PelorinWebBuilder]\r\nLang=lang\\Test.lng\r\nEditorPath=/bin/ed\r\n"
            "PerlPath=/usr/bin/perl\r\nJobs=4\r\n");
  struct Case {
    const char* what;
    std::optional<std::string> system, own;  // nullopt: no such file
    std::string editor, perl, jobs;
  };
  const Case cases[] = {
      {"neither", std::nullopt, std::nullopt, "/bin/ed", "/usr/bin/perl", "4"},
      {"the system's", "[PelorinWebBuilder]\r\nEditorPath=vi\r\nJobs=2\r\n", std::nullopt, "vi",
       "/usr/bin/perl", "2"},
      {"the system's empty", "[PelorinWebBuilder]\r\nEditorPath=\r\n", std::nullopt, "",
       "/usr/bin/perl", "4"},
      {"the system's commented", "[PelorinWebBuilder]\r\n;EditorPath=vi\r\n", std::nullopt,
       "/bin/ed", "/usr/bin/perl", "4"},
      {"both", "[PelorinWebBuilder]\r\nEditorPath=vi\r\nJobs=2\r\n",
       "[PelorinWebBuilder]\r\nEditorPath=nano\r\n", "nano", "/usr/bin/perl", "2"},
      {"the user's empty over the system's", "[PelorinWebBuilder]\r\nJobs=2\r\n",
       "[PelorinWebBuilder]\r\nJobs=\r\n", "/bin/ed", "/usr/bin/perl", "1"},
  };
  const std::string system = user.System() + "PelorinWebBuilder.ini";
  const std::string own = user.Config() + "PelorinWebBuilder/PelorinWebBuilder.ini";
  TIniFileReader reader(Program());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(system);
    std::filesystem::remove(own);
    if (c.system) user.dir.Write("etc/PelorinWebBuilder.ini", *c.system);
    if (c.own) user.dir.Write("config/PelorinWebBuilder/PelorinWebBuilder.ini", *c.own);
    EXPECT_EQ(reader.ReadSetting(ProgramSetting::EditorPath), c.editor);
    EXPECT_EQ(reader.ReadSetting(ProgramSetting::PerlPath), c.perl);
    EXPECT_EQ(reader.ReadSetting(ProgramSetting::Jobs), c.jobs);
  }
  // The code page and the language too are the system's unless the user's file sets them.
  user.dir.Write("etc/PelorinWebBuilder.ini",
                 "[PelorinWebBuilder]\r\nCodePage=UTF-8\r\nLang=lang\\Own.lng\r\n");
  dir.Write("lang/Own.lng", "");
  std::filesystem::remove(own);
  TIniFileReader systemReader(Program());
  EXPECT_EQ(platform::CodePage(), "UTF-8");
  EXPECT_EQ(systemReader.LanguageFileName, "lang\\Own.lng");
}

// Without XDG_CONFIG_HOME the user's file is in ~/.config; its Lang chooses the language.
TEST_F(IniFileReaderTest, TheUsersFileIsInTheHomeFolderWithoutXdgConfigHome) {
  unsetenv("XDG_CONFIG_HOME");
  // The program's settings still name Test.lng, so finding Own.lng proves that the user's Lang
  // wins.
  user.dir.Write(".config/PelorinWebBuilder/PelorinWebBuilder.ini",
                 "[PelorinWebBuilder]\r\nLang=lang\\Own.lng\r\n");
  // The language file lies in the program folder: a Lang taken from the user's file is still
  // looked up there, not beside that file.
  dir.Write("lang/Own.lng", "[Caption]\r\nbt_ok=own\r\n");
  TIniFileReader reader(Program());
  EXPECT_EQ(reader.LanguageFileName, "lang\\Own.lng");
  EXPECT_EQ(reader.ReadCaption("bt_ok", "default"), "own");
}

// The file to edit is the user's, made on first use as the program's keys commented out, so
// that it changes nothing until the user takes a key in; once there it is left as it is.
TEST_F(IniFileReaderTest, TheEditableSettingsFileIsTheUsersCommentedCopy) {
  WriteLanguage("[Message]\r\nmain_settings_user_header=over %s\\nsecond\r\n");
  dir.Write("PelorinWebBuilder.ini",
            "[PelorinWebBuilder]\r\nLang=lang\\Test.lng\r\nEditorPath=/bin/ed\r\n");
  TIniFileReader reader(Program());
  const std::string own = user.Config() + "PelorinWebBuilder/PelorinWebBuilder.ini";
  EXPECT_EQ(reader.EditableSettingsFile(), own);
  const std::string text = user.dir.Read("config/PelorinWebBuilder/PelorinWebBuilder.ini");
  EXPECT_EQ(text.substr(0, text.find("[")),
            "; over " + dir.Path() + "PelorinWebBuilder.ini\r\n; second\r\n");
  for (const ProgramSettingRow& row : ProgramSettings())
    EXPECT_NE(text.find(std::string("\r\n;") + row.key + "="), std::string::npos) << row.key;
  EXPECT_NE(
      text.find("\r\n;Lang=lang\\Test.lng\r\n;FontSize=\r\n;CodePage=\r\n;EditorPath=/bin/ed\r\n"),
      std::string::npos);
  EXPECT_EQ(reader.ReadSetting(ProgramSetting::EditorPath), "/bin/ed");

  user.dir.Write("config/PelorinWebBuilder/PelorinWebBuilder.ini",
                 "[PelorinWebBuilder]\r\nEditorPath=vi\r\n");
  EXPECT_EQ(reader.EditableSettingsFile(), own);
  EXPECT_EQ(user.dir.Read("config/PelorinWebBuilder/PelorinWebBuilder.ini"),
            "[PelorinWebBuilder]\r\nEditorPath=vi\r\n");
}

// The user's file is edited in the desktop's editor: it is written in the locale's encoding, and
// one in UTF-8 is read as UTF-8, any other in the code page as the program's own files are.
TEST_F(IniFileReaderTest, TheUsersFileIsInTheLocalesEncoding) {
  const std::string hyoCp932 = "\x95\x5C", hyoUtf8 = "\xE8\xA1\xA8";  // 表
  WriteLanguage("[Message]\r\nmain_settings_user_header=" + hyoCp932 + " %s\r\n");
  dir.Write("PelorinWebBuilder.ini", "[PelorinWebBuilder]\r\nLang=lang\\Test.lng\r\n");
  user.dir.Write("etc/PelorinWebBuilder.ini",
                 "[PelorinWebBuilder]\r\nEditorPath=/opt/" + hyoCp932 + "/ed\r\n");
  const std::string own = "config/PelorinWebBuilder/PelorinWebBuilder.ini";
  const struct {
    const char* lang;
    std::string hyo;  // as the created file spells it
  } locales[] = {{"C.UTF-8", hyoUtf8},
                 {"ja_JP.UTF-8", hyoUtf8},  // also where that locale is not installed
                 {"ja_JP.utf8@cjknarrow", hyoUtf8},
                 {"C", hyoCp932},
                 {"ja_JP.SJIS", hyoCp932}};
  for (const auto& locale : locales) {
    SCOPED_TRACE(locale.lang);
    setenv("LANG", locale.lang, 1);
    std::filesystem::remove(user.dir.Path() + own);
    TIniFileReader reader(Program());
    reader.EditableSettingsFile();
    // The header names the administrator's file, whose values are the ones copied.
    EXPECT_EQ(user.dir.Read(own),
              "; " + locale.hyo + " " + user.System() +
                  "PelorinWebBuilder.ini\r\n[PelorinWebBuilder]\r\n"
                  ";Lang=lang\\Test.lng\r\n;FontSize=\r\n;CodePage=\r\n;EditorPath=/opt/" +
                  locale.hyo +
                  "/ed\r\n;PerlPath=\r\n;Engine=\r\n"
                  ";EngineSetting=\r\n;Jobs=\r\n;Document=\r\n;WebDocument=\r\n"
                  ";SrcPath=\r\n");
  }
  const std::pair<const char*, std::string> files[] = {
      {"UTF-8", hyoUtf8}, {"CP932", hyoCp932}, {"CP932 that UTF-8 could be", "\xE8\xA1"}};
  TIniFileReader reader(Program());
  for (const auto& [what, hyo] : files) {
    SCOPED_TRACE(what);
    user.dir.Write(own, "[PelorinWebBuilder]\r\nEditorPath=/opt/" + hyo + "/ed\r\n");
    EXPECT_EQ(reader.ReadSetting(ProgramSetting::EditorPath),
              "/opt/" + (hyo == hyoUtf8 ? hyoCp932 : hyo) + "/ed");
  }
  // Under a code page of UTF-8 the file is UTF-8 as it is.
  dir.Write("PelorinWebBuilder.ini",
            "[PelorinWebBuilder]\r\nCodePage=UTF-8\r\nLang=lang\\Test.lng\r\n");
  user.dir.Write(own, "[PelorinWebBuilder]\r\nEditorPath=/opt/" + hyoUtf8 + "/ed\r\n");
  EXPECT_EQ(TIniFileReader(Program()).ReadSetting(ProgramSetting::EditorPath),
            "/opt/" + hyoUtf8 + "/ed");
}

TEST_F(IniFileReaderTest, CodePageSettingIsAppliedBeforeTheLanguageIsRead) {
  dir.Write("PelorinWebBuilder.ini",
            "[PelorinWebBuilder]\r\nCodePage=utf-8\r\nLang=lang\\Test.lng\r\n");
  // The key and the value are the same three bytes. Read as CP932, the first two would form one
  // character and the third another, so the code page has to be in force before this file is
  // parsed.
  WriteLanguage("[Caption]\r\n\xE8\xA1\xA8=\xE8\xA1\xA8\r\n");  // 表 in UTF-8
  TIniFileReader reader(Program());
  // The setting was written in small letters; the code page reports its name in capitals.
  EXPECT_EQ(platform::CodePage(), "UTF-8");
  EXPECT_EQ(reader.ReadCaption("\xE8\xA1\xA8", ""), "\xE8\xA1\xA8");
}

// The program's files are read in its code page, CP932 here, and what they say reaches the texts
// of a library of another code page (UTF-8) converted: the line breaks of a message are found
// among CP932 bytes first, and the message's arguments are the library's texts already.
TEST_F(IniFileReaderTest, ProgramTextsReachALibraryOfAnotherCodePageConverted) {
  const std::string hyoCp932 = "\x95\x5C";  // 表, whose trail byte is "\"
  const std::string hyo = "\xE8\xA1\xA8";   // in UTF-8
  dir.Write("PelorinWebBuilder.ini",
            "[PelorinWebBuilder]\r\nLang=lang\\Test.lng\r\nEditorPath=/bin/" + hyoCp932 + "\r\n");
  WriteLanguage("[Caption]\r\nlb_name=" + hyoCp932 + "\r\n[Message]\r\nkey=" + hyoCp932 +
                "n\\n%s\r\n");
  dir.Write("version.txt", "appliname=" + hyoCp932 + "\r\n");
  const TIniFileReader reader(Program());
  const platform::CodePageScope library("UTF-8");
  const struct {
    const char* what;
    std::string read;
    std::string expected;
  } cases[] = {
      {"caption", reader.ReadCaption("lb_name", ""), hyo},
      {"message", reader.ReadMessage("key", {std::string("\xE2\x98\x83")}),
       hyo + "n\r\n\xE2\x98\x83"},
      {"setting", reader.ReadSetting(ProgramSetting::EditorPath), "/bin/" + hyo},
      {"version", reader.ReadVersionInfo("appliname"), hyo},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read, c.expected) << c.what;
  EXPECT_EQ(platform::CodePage(), "UTF-8");
}

TEST_F(IniFileReaderTest, CaptionsComeFromTheLanguageFile) {
  WriteLanguage(
      "[Caption]\r\nFrmSample=Sample\r\nlb_name=Name\r\nbt_ok=\r\nmenu_file=%s%n%\\n&\r\n"
      "EdName=never\r\n");
  TIniFileReader reader(Program());
  FakeForm form = SampleForm();
  reader.TranslateForm(form);
  // A present empty value empties the caption; a missing key keeps the current one. A caption is
  // shown as written: it is never a format.
  EXPECT_EQ(form.Captions(),
            (std::vector<std::string>{"Sample", "Name", "", "gb_missing", "%s%n%\\n&", "EdName"}));
  EXPECT_EQ(reader.ReadCaption("gb_missing", "default"), "default");
}

// An empty Lang is the desktop's language: the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty decides, Japanese for "ja" and English for anything else; a Lang of the user's
// wins.
TEST_F(IniFileReaderTest, AnEmptyLangIsTheDesktopsLanguage) {
  dir.Write("Japanese.lng", "[Caption]\r\nbt_ok=ja\r\n");
  dir.Write("English.lng", "[Caption]\r\nbt_ok=en\r\n");
  const std::optional<std::string> unset;
  const struct {
    std::optional<std::string> all, messages, lang;
    const char* chosen;
  } cases[] = {
      {unset, unset, "ja_JP.UTF-8", "Japanese.lng"},
      {unset, unset, "ja", "Japanese.lng"},
      {unset, unset, "en_US.UTF-8", "English.lng"},
      {unset, unset, "de_DE.UTF-8", "English.lng"},
      {unset, unset, "C", "English.lng"},
      {unset, unset, unset, "English.lng"},
      {unset, "ja_JP.UTF-8", "en_GB.UTF-8", "Japanese.lng"},
      {unset, "en_GB.UTF-8", "ja_JP.UTF-8", "English.lng"},
      {"ja_JP.UTF-8", "en_GB.UTF-8", "en_GB.UTF-8", "Japanese.lng"},
      {"C.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", "English.lng"},
      {"", "", "ja_JP.UTF-8", "Japanese.lng"},
      {"", "en_GB.UTF-8", "ja_JP.UTF-8", "English.lng"},
  };
  const std::pair<const char*, std::optional<std::string>> settings[] = {
      {"Lang empty", "[PelorinWebBuilder]\r\nLang=\r\n"},
      {"Lang absent", "[PelorinWebBuilder]\r\nEditorPath=/bin/ed\r\n"},
      {"no settings file", std::nullopt},
  };
  for (const auto& [what, text] : settings) {
    std::filesystem::remove(dir.Path() + "PelorinWebBuilder.ini");
    if (text) dir.Write("PelorinWebBuilder.ini", *text);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(what) + ", LC_ALL=" + c.all.value_or("(unset)") + " LC_MESSAGES=" +
                   c.messages.value_or("(unset)") + " LANG=" + c.lang.value_or("(unset)"));
      for (const auto& [variable, value] :
           {std::pair{"LC_ALL", c.all}, {"LC_MESSAGES", c.messages}, {"LANG", c.lang}}) {
        if (value)
          setenv(variable, value->c_str(), 1);
        else
          unsetenv(variable);
      }
      EXPECT_EQ(DesktopLanguageFile(), c.chosen);
      TIniFileReader reader(Program());
      EXPECT_EQ(reader.LanguageFileName, c.chosen);
      EXPECT_EQ(reader.ReadCaption("bt_ok", ""), c.chosen[0] == 'J' ? "ja" : "en");
      EXPECT_EQ(reader.ReadSetting(ProgramSetting::Lang), "");
    }
  }
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "ja_JP.UTF-8", 1);
  user.dir.Write("config/PelorinWebBuilder/PelorinWebBuilder.ini",
                 "[PelorinWebBuilder]\r\nLang=English.lng\r\n");
  EXPECT_EQ(TIniFileReader(Program()).LanguageFileName, "English.lng");
  // The file of the desktop's language is refused when missing, as one that Lang names is.
  std::filesystem::remove(user.Config() + "PelorinWebBuilder/PelorinWebBuilder.ini");
  std::filesystem::remove(dir.Path() + "Japanese.lng");
  EXPECT_THROW(TIniFileReader{Program()}, platform::EInOutError);
}

// A language file that Lang names but that cannot be read would leave every message to its key:
// it is refused at once, naming the file, as one that is no file is.
TEST_F(IniFileReaderTest, LanguageFileThatCannotBeReadIsRefusedAtOnce) {
  const struct {
    const char* what;
    std::string lang;  // the value of Lang
    std::string shown;
    std::function<void()> make;
  } cases[] = {
      {"a misspelt name", "lang\\Tset.lng", "lang/Tset.lng", [] {}},
      {"under a file", "version.txt\\Test.lng", "version.txt/Test.lng", [] {}},
      {"larger than any file read", "lang\\Test.lng", "lang/Test.lng",
       [&] {
         WriteLanguage("");
         std::filesystem::resize_file(dir.Path() + "lang/Test.lng", platform::kMaxFileBytes + 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    dir.Write("PelorinWebBuilder.ini", "[PelorinWebBuilder]\r\nLang=" + c.lang + "\r\n");
    try {
      TIniFileReader reader(Program());
      ADD_FAILURE() << "no error";
    } catch (const platform::EInOutError& e) {
      EXPECT_EQ(platform::ShownPath(e.Path()), dir.Path() + c.shown);
      EXPECT_NE(std::string(e.what()).find(dir.Path() + c.shown), std::string::npos) << e.what();
    }
  }
}

struct MessageCase {
  const char* what;
  std::string text;  // as written in the language file
  std::vector<FormatArg> args;
  std::string expected;
};

// The language file is outside input: whatever its text, a message is made, and one whose
// placeholders do not fit its arguments is its key and arguments.
TEST_F(IniFileReaderTest, MessagesBreakLinesThenFormat) {
  const std::string hyo = "\x95\x5C";  // 表, whose trail byte is "\"
  const std::vector<FormatArg> built = {std::string("summer"), std::string("summer.pmg"),
                                        std::string("0.52")};
  const MessageCase cases[] = {
      {"line break", "one\\ntwo", {}, "one\r\ntwo"},
      {"backslash before the break", "C:\\\\nfolder", {}, "C:\\\r\nfolder"},
      {"break at the end", "done\\n", {}, "done\r\n"},
      {"argument unchanged", "open %s?", {std::string("C:\\new\\n.txt")}, "open C:\\new\\n.txt?"},
      {"argument with placeholders", "open %s %d", {std::string("%d%n%"), 1LL}, "open %d%n% 1"},
      {"trail byte before n", hyo + "n", {}, hyo + "n"},
      {"trail byte before a break", hyo + "\\n", {}, hyo + "\r\n"},
      {"doubled percent", "100%%", {}, "100%"},
      {"integer", "code %d", {2LL}, "code 2"},
      {"extra arguments ignored", "%s", {std::string("a"), std::string("b")}, "a"},
      {"quotes removed", "\"%s\"", {std::string("x")}, "x"},
      {"too many placeholders", "%s and %s", {std::string("one")}, "key[one]"},
      {"placeholders without arguments", "%s%d", {}, "key"},
      {"number for text", "%s (%s): ok, %d s", built, "key[summer][summer.pmg][0.52]"},
      {"text for number", "code %s", {2LL}, "key[2]"},
      {"lone percent", "100%", {}, "key"},
      {"percent before a break", "100%\\n", {}, "key"},
      {"percent n", "%n%s", {std::string("x")}, "key[x]"},
      {"width", "%999999999s", {std::string("x")}, "key[x]"},
      {"position", "%1$s", {std::string("x")}, "key[x]"},
      {"long", "%ld", {2LL}, "key[2]"},
      {"upper case", "%S", {std::string("x")}, "key[x]"},
      {"pointer", "%p%x", {2LL}, "key[2]"},
  };
  for (const MessageCase& c : cases) EXPECT_EQ(Message(c.text, c.args), c.expected) << c.what;
  // A key that the file lacks is no empty text either.
  EXPECT_EQ(TIniFileReader(Program()).ReadMessage("absent", {std::string("x")}), "absent[x]");
}

// A failed read or write is told in the language file's words where it has them, and in the
// system's words and the path where it lacks them, never by the message's key.
TEST_F(IniFileReaderTest, InOutErrorsTakeTheSystemsWordsWhereTheLanguageFileHasNone) {
  WriteLanguage("[Message]\r\nio_error_denied=denied: %s (%s)\r\n");
  TIniFileReader reader(Program());
  IniReader = &reader;
  const std::string path = dir.Path() + "lib.plb";
  EXPECT_EQ(std::string(platform::EInOutError(path, EACCES).what()),
            "denied: " + path + " (I/O error 13 (" + std::strerror(EACCES) + "))");
  EXPECT_EQ(std::string(platform::EInOutError(path, ENOENT).what()),
            "I/O error 2 (" + std::string(std::strerror(ENOENT)) + "): " + path);
  IniReader = nullptr;
}

TEST_F(IniFileReaderTest, VersionLookup) {
  // The lines end in CR LF, LF alone and CR alone, and all three must separate entries. VERSION
  // comes before version, so that the first match wins whatever its letters.
  dir.Write("version.txt",
            "appliname=Pelorin\r\nVERSION=4.0\r\nversion=second\r\nhomepage = spaced\r\n"
            " email=lead\nyears=\rauthor=a=b\r\n");
  TIniFileReader reader(Program());
  // Spaces belong to the name and the value: "homepage " with its space finds " spaced", without
  // it nothing. The first "=" divides the line, so author keeps "a=b".
  const std::pair<const char*, const char*> cases[] = {
      {"appliname", "Pelorin"}, {"APPLINAME", "Pelorin"},
      {"version", "4.0"},       {"homepage", ""},
      {"homepage ", " spaced"}, {"email", ""},
      {" email", "lead"},       {"years", ""},
      {"author", "a=b"},        {"missing", ""},
  };
  for (const auto& [name, value] : cases) EXPECT_EQ(reader.ReadVersionInfo(name), value) << name;
}

TEST_F(IniFileReaderTest, MissingVersionFileIsAnInputOutputError) {
  std::filesystem::remove(dir.Path() + "version.txt");
  try {
    // The constructor itself raises, so a reader never exists without its version file.
    TIniFileReader reader(Program());
    ADD_FAILURE() << "no error";
  } catch (const platform::EInOutError& e) {
    EXPECT_EQ(e.Path(), dir.Path() + "version.txt");
    EXPECT_NE(std::string(e.what()).find(dir.Path() + "version.txt"), std::string::npos);
  }
}

// The settings, the language and the version file are read before any window shows: one that is
// a FIFO or a folder ends the start with its name instead of hanging it.
TEST_F(IniFileReaderTest, FileThatIsNoFileIsRefusedAtOnce) {
  // All three files must be good at first, so that the one replaced below is the sole reason for
  // the refusal.
  WriteLanguage("[Caption]\r\n");
  for (const char* file : {"PelorinWebBuilder.ini", "lang/Test.lng", "version.txt"}) {
    for (NotAFile kind : kNotAFileKinds) {
      const std::string path = dir.Path() + file;
      // Kept so that the file can be put back after its turn; otherwise the next round would meet
      // two bad files.
      const std::string kept = ReadBytes(path);
      std::filesystem::remove(path);
      MakeNotAFile(kind, path);
      // Opening a FIFO without a writer can wait forever. In a child the deadline turns such a
      // wait into a failure instead of stopping the whole run.
      EXPECT_TRUE(RunInChild(
          [&] {
            try {
              TIniFileReader reader(Program());
              ADD_FAILURE() << "no error";
            } catch (const platform::ENotAFile& e) {
              // The language path is built from a Lang with a backslash, so the error's path is
              // brought to the file system's spelling before it is compared.
              EXPECT_EQ(platform::ShownPath(e.Path()), path);
            }
          },
          {.deadline = std::chrono::seconds(5)}))
          << file << " as " << NameOf(kind);
      // This also removes a folder as long as it is empty; the regular file can then take the name
      // again.
      std::filesystem::remove(path);
      dir.Write(file, kept);
    }
  }
}

// The window reads Jobs from the settings and the command line from --jobs, both by JobsOf: a
// value that is no number of engines runs one engine in the window and is refused on the command
// line, and no value runs more than kMostJobs.
TEST_F(IniFileReaderTest, JobsAreReadAndBoundedAlikeForTheWindowAndTheCommandLine) {
  // Text that is not wholly a number is refused, as "2x" is, and so is anything below 1. Numbers
  // that are too large are lowered instead of refused, even one that does not fit in 32 bits; 64
  // still passes unchanged.
  const struct {
    const char* text;
    std::optional<int> jobs;
  } cases[] = {{"", std::nullopt},
               {"abc", std::nullopt},
               {"0", std::nullopt},
               {"-2", std::nullopt},
               {"2x", std::nullopt},
               {"1", 1},
               {"3", 3},
               {"64", 64},
               {"65", kMostJobs},
               {"99999999999", kMostJobs}};
  TIniFileReader reader(Program());
  for (const auto& c : cases) {
    EXPECT_EQ(JobsOf(c.text), c.jobs) << c.text;
    dir.Write("PelorinWebBuilder.ini",
              std::string("[PelorinWebBuilder]\r\nJobs=") + c.text + "\r\n");
    // The reader has no way to refuse a value, so where JobsOf gives nothing it runs 1.
    EXPECT_EQ(reader.Jobs(), c.jobs.value_or(1)) << c.text;
  }
}

TEST(MessageTextTest, WithoutAReaderGivesTheKeyAndTheArguments) {
  // MessageText looks at this global reader, so the test holds only while none is set; the readers
  // made in the tests above are local.
  ASSERT_EQ(IniReader, nullptr);
  // Without a language file there is no text to format, so each argument follows the key in
  // brackets, numbers included.
  EXPECT_EQ(MessageText("doc_error_keydepth", {std::string("a.plb"), 3LL}),
            "doc_error_keydepth[a.plb][3]");
  EXPECT_EQ(MessageText("doc_title_changed"), "doc_title_changed");
}

}  // namespace
