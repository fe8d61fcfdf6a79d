/*
 * Tests the registration of the program's file types: the keys in the user's store, the MIME
 * packages, desktop entries and default applications made from them, and their removal. The
 * fixture installs a program folder with its settings in a temporary place, and TRegReader then
 * reads the editor's path through the global IniReader. Most tests compare StoreRows, a flat
 * listing of the whole store, with the rows that Registered expects, and then look at the desktop
 * files. Later tests make writing fail, feed in oversized stores and, where they are installed,
 * run the desktop's real tools.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "ScriptedUi.h"
#include "TempUserFolders.h"
#include "external/URegReader.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "settings/UIniFileReader.h"

namespace {

using Rows = std::vector<std::string>;

// Every key of the user's store in its order, as "key" or "key | value name | data", with "@"
// for the default value.
void AddRows(platform::TRegistry& registry, const std::string& key, Rows& rows) {
  // The key is a whole path from the root, which is why the recursion can pass longer paths
  // without closing anything first.
  registry.OpenKey(key, false);
  const std::vector<std::string> names = registry.GetValueNames();
  // A key without values still gets a row, its bare path. Otherwise keys such as
  // PelorinLibrary\shell\open, which hold nothing but a subkey, would go unnoticed.
  if (names.empty()) rows.push_back(key);
  for (const std::string& name : names) {
    const std::string data = registry.GetDataType(name) == platform::TRegDataType::rdInteger
                                 ? "dword " + std::to_string(registry.ReadInteger(name))
                                 : registry.ReadString(name);
    rows.push_back(key + " | " + (name.empty() ? "@" : name) + " | " + data);
  }
  for (const std::string& child : registry.GetKeyNames()) {
    AddRows(registry, key + "\\" + child, rows);
    // The recursion leaves a child open, so this key is opened again. The loop itself runs over a
    // list of names fetched before the first child was visited.
    registry.OpenKey(key, false);
  }
}

// Lists the store through a new TRegistry, so the rows come from what was stored and not from the
// object that wrote it. Before a key is opened, GetKeyNames gives the top-level keys, and CloseKey
// returns to that state after each one.
Rows StoreRows() {
  platform::TRegistry registry;
  Rows rows;
  for (const std::string& key : registry.GetKeyNames()) {
    AddRows(registry, key, rows);
    registry.CloseKey();
  }
  return rows;
}

// The rows that registration writes, in the order the classes root lists them.
Rows Registered(const std::string& programCommand, const std::string& editorCommand,
                const std::string& libraryEditCommand = "") {
  // The order matters, since the tests compare whole lists: the extension, then its class,
  // libraries before scripts. Only the library class has an edit verb, and its command is the
  // editor's unless libraryEditCommand is given.
  return {
      ".plb | @ | PelorinLibrary",
      ".plb | PerceivedType | text",
      "PelorinLibrary | @ | Pelorin Web Builder Library File",
      "PelorinLibrary | EditFlags | dword 0",
      "PelorinLibrary | BrowserFlags | dword 8",
      "PelorinLibrary\\shell | @ | open",
      "PelorinLibrary\\shell\\open",
      "PelorinLibrary\\shell\\open\\command | @ | " + programCommand,
      "PelorinLibrary\\shell\\edit",
      "PelorinLibrary\\shell\\edit\\command | @ | " +
          (libraryEditCommand.empty() ? editorCommand : libraryEditCommand),
      ".wnb | @ | WenmoorScript",
      ".wnb | PerceivedType | text",
      "WenmoorScript | @ | Wenmoor Script",
      "WenmoorScript | EditFlags | dword 0",
      "WenmoorScript | BrowserFlags | dword 8",
      "WenmoorScript\\shell | @ | open",
      "WenmoorScript\\shell\\open",
      "WenmoorScript\\shell\\open\\command | @ | " + editorCommand,
  };
}

// A line of a desktop entry, or "<none>".
std::string Line(const std::string& text, const std::string& key) {
  // The line break in front ties the key to the start of a line, so "Exec" does not match inside
  // "TryExec=". The first match wins; to read an action's Exec, callers pass the text from that
  // action's heading onwards.
  const size_t start = text.find("\n" + key + "=");
  if (start == std::string::npos) return "<none>";
  // For "\nExec=a\n" start is 0 and the next break is at 7, so 7 - 0 - 1 = 6 characters are taken:
  // "Exec=a".
  return text.substr(start + 1, text.find('\n', start + 1) - start - 1);
}

// A program folder below the user's temporary folder; texts are UTF-8, which is the code page's
// ASCII here.
class RegReaderTest : public testing::Test {
 protected:
  void SetUp() override { Install("program/"); }
  // The global points into the fixture's reader, so it is cleared before the fixture destroys that
  // reader.
  void TearDown() override { IniReader = nullptr; }

  // Sets up a program folder and makes it the current one. A test may call it again to move the
  // program or change the editor; programDir and the global reader then follow, while the user's
  // store and desktop files stay as they were.
  void Install(const std::string& folder, const std::string& editor = "/usr/bin/mousepad") {
    programDir = user.dir.Path() + folder;
    user.dir.Write(folder + "PelorinWebBuilder.ini",
                   "[PelorinWebBuilder]\r\nLang=language.ini\r\nEditorPath=" + editor + "\r\n");
    user.dir.Write(folder + "language.ini", ReadBytes(PWB_TEST_DATA "/external/language.ini"));
    user.dir.Write(folder + "version.txt", "appliname=test\r\n");
    // The settings are on disk before the reader is made. Assigning destroys the previous reader,
    // so the global must be set again straight afterwards.
    reader = std::make_unique<TIniFileReader>(programDir + "PelorinWebBuilder");
    IniReader = reader.get();
  }

  std::string Data(const std::string& relative) const { return ReadBytes(user.Data() + relative); }
  std::string LibraryEntry() const {
    return Data("applications/pelorinwebbuilder-pelorinlibrary.desktop");
  }
  std::string ScriptEntry() const {
    return Data("applications/pelorinwebbuilder-wenmoorscript.desktop");
  }

  // Every file of the user's folders and its bytes.
  std::map<std::string, std::string> UserFiles() const {
    // The map is sorted by path, so two snapshots compare equal whatever order the directories are
    // read in. The program folder is left out because Install writes there.
    std::map<std::string, std::string> files;
    for (const char* top : {"config", "data"}) {
      // Iterating over a folder that does not exist would throw, and a test that registered
      // nothing may have neither of them.
      if (!std::filesystem::exists(user.dir.Path() + top)) continue;
      for (const auto& entry :
           std::filesystem::recursive_directory_iterator(user.dir.Path() + top)) {
        if (entry.is_regular_file()) files[entry.path().string()] = ReadBytes(entry.path());
      }
    }
    return files;
  }

  TempUserFolders user;
  ScriptedUi ui;
  std::string programDir;
  std::unique_ptr<TIniFileReader> reader;
  TRegReader regReader;
};

// The library's files are compared whole, so an extra or reordered line fails too. For scripts a
// few telling lines are enough.
TEST_F(RegReaderTest, RegisteringWritesEveryKeyAndValueInOrderAndTellsTheDesktop) {
  regReader.Register();
  const std::string program = programDir + "PelorinWebBuilder";
  EXPECT_EQ(StoreRows(), Registered("\"" + program + "\" \"%1\"", "\"/usr/bin/mousepad\" \"%1\""));
  EXPECT_TRUE(ui.shown.empty());

  EXPECT_EQ(Data("mime/packages/pelorinwebbuilder-pelorinlibrary.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"application/x-pelorinlibrary\">\n"
            "    <comment>Pelorin Web Builder Library File</comment>\n"
            "    <sub-class-of type=\"text/plain\"/>\n"
            "    <glob pattern=\"*.plb\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n");
  EXPECT_NE(
      Data("mime/packages/pelorinwebbuilder-wenmoorscript.xml").find("<glob pattern=\"*.wnb\"/>"),
      std::string::npos);
  EXPECT_EQ(LibraryEntry(),
            "[Desktop Entry]\nType=Application\nVersion=1.4\nName=PelorinWebBuilder\n"
            "Comment=Pelorin Web Builder Library File\nExec=" +
                program + " %f\nTryExec=" + program + "\nIcon=" + programDir +
                "PelorinWebBuilder.png\nMimeType=application/x-pelorinlibrary;\n"
                "NoDisplay=true\nActions=edit;\n\n[Desktop Action edit]\nName=edit\n"
                "Exec=/usr/bin/mousepad %f\n");
  EXPECT_EQ(Line(ScriptEntry(), "Exec"), "Exec=/usr/bin/mousepad %f");
  EXPECT_EQ(Line(ScriptEntry(), "MimeType"), "MimeType=application/x-wenmoorscript;");
  EXPECT_EQ(ReadBytes(user.Config() + "mimeapps.list"),
            "[Default Applications]\n"
            "application/x-pelorinlibrary=pelorinwebbuilder-pelorinlibrary.desktop;\n"
            "application/x-wenmoorscript=pelorinwebbuilder-wenmoorscript.desktop;\n");
  // Each tool runs once per registration, the MIME database first. The expected paths differ in
  // their closing slash.
  EXPECT_EQ(user.ToolRuns(),
            (std::vector<std::string>{"update-mime-database " + user.Data() + "mime",
                                      "update-desktop-database " + user.Data() + "applications/"}));
}

TEST_F(RegReaderTest, RegisteringTwiceLeavesWhatRegisteringOnceLeft) {
  regReader.Register();
  // The snapshot covers the store, the packages, the entries and mimeapps.list byte for byte, so a
  // default listed twice would show. The tools do run again: two runs for each registration make
  // four.
  const auto once = UserFiles();
  regReader.Register();
  EXPECT_EQ(UserFiles(), once);
  EXPECT_EQ(user.ToolRuns().size(), 4u);
}

// The commands name the program and the editor where they are at the moment of registration,
// each in quotes however it is spelt; the desktop entries quote them as their format asks.
TEST_F(RegReaderTest, CommandsAndDesktopEntriesHoldProgramAndEditorPathsOfAnySpelling) {
  // The cases share one store, so each registration must also replace all that the case before it
  // wrote. The store keeps the editor as the settings spell it, while the desktop entry turns
  // "editors\ed.sh" into a path with slashes.
  const struct {
    const char* name;
    std::string folder;
    std::string editor;
    std::string editorCommand;  // relative to the program folder when it starts with "+"
    std::string programExec;    // the same; empty where another test looks at it
    std::string editorExec;
  } cases[] = {
      {"spaces", "my programs/", "/opt/my editor/ed", "\"/opt/my editor/ed\" \"%1\"",
       "\"+PelorinWebBuilder\" %f", "\"/opt/my editor/ed\" %f"},
      {"quotes and dollars", "it's \"mine\" $HOME/", "/opt/\"ed\"/ed", "\"/opt/\"ed\"/ed\" \"%1\"",
       "", "\"/opt/\\\\\"ed\\\\\"/ed\" %f"},
      {"a bare editor name is found through PATH", "program/", "mousepad", "\"mousepad\" \"%1\"",
       "+PelorinWebBuilder %f", "mousepad %f"},
      {"a relative editor lies in the program folder", "program/", "editors\\ed.sh",
       "\"+editors\\ed.sh\" \"%1\"", "+PelorinWebBuilder %f", "+editors/ed.sh %f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Install(c.folder, c.editor);
    // Puts the current program folder in place of the "+", keeping a quote that stands before it:
    // "+editors/ed.sh %f" becomes the folder followed by "editors/ed.sh %f". It must run after
    // Install, which sets programDir.
    auto inFolder = [&](const std::string& text) {
      return text.starts_with("\"+") ? "\"" + programDir + text.substr(2)
             : text.starts_with("+") ? programDir + text.substr(1)
                                     : text;
    };
    regReader.Register();
    EXPECT_EQ(StoreRows(), Registered("\"" + programDir + "PelorinWebBuilder\" \"%1\"",
                                      inFolder(c.editorCommand)));
    if (!c.programExec.empty()) {
      EXPECT_EQ(Line(LibraryEntry(), "Exec"), "Exec=" + inFolder(c.programExec));
    }
    EXPECT_EQ(Line(ScriptEntry(), "Exec"), "Exec=" + inFolder(c.editorExec));
    // The main section has an Exec line as well, so the text is cut at the action's heading to
    // reach the second one.
    EXPECT_EQ(Line(LibraryEntry().substr(LibraryEntry().find("[Desktop Action")), "Exec"),
              "Exec=" + inFolder(c.editorExec));
  }
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(RegReaderTest, QuotesInTheProgramFolderAreEscapedInTheDesktopEntry) {
  Install("it's \"mine\" $HOME/");
  regReader.Register();
  // Two rules apply one after the other: quoting puts a backslash before a double quote or a
  // dollar sign, and the escaping of string values doubles that backslash. The file therefore
  // holds two backslashes before each of them, and the apostrophe stays bare.
  EXPECT_EQ(Line(LibraryEntry(), "Exec"), "Exec=\"" + user.dir.Path() +
                                              "it's \\\\\"mine\\\\\" \\\\$HOME/PelorinWebBuilder\""
                                              " %f");
}

// With an empty EditorPath the library's edit verb is this program's --edit, which opens the
// desktop's editor; a script's command has nothing between its first quotes and cannot run.
TEST_F(RegReaderTest,
       AnEmptyEditorPathEditsLibrariesThroughTheProgramAndLeavesScriptsToTheDesktop) {
  Install("my \"programs\"/", "");
  regReader.Register();
  const std::string program = programDir + "PelorinWebBuilder";
  // The second argument is the script's open command, with its empty first quotes; the third
  // replaces the editor in the library's edit verb.
  EXPECT_EQ(StoreRows(), Registered("\"" + program + "\" \"%1\"", "\"\" \"%1\"",
                                    "\"" + program + "\" --edit \"%1\""));
  // Scripts have no entry of their own, so that as a kind of plain text they open in the
  // desktop's text editor.
  EXPECT_NE(Data("mime/packages/pelorinwebbuilder-wenmoorscript.xml")
                .find("<sub-class-of type=\"text/plain\"/>"),
            std::string::npos);
  EXPECT_EQ(Line(LibraryEntry(), "Actions"), "Actions=edit;");
  EXPECT_EQ(Line(LibraryEntry().substr(LibraryEntry().find("[Desktop Action edit]")), "Exec"),
            "Exec=\"" + user.dir.Path() + "my \\\\\"programs\\\\\"/PelorinWebBuilder\" --edit %f");
  // Without an entry there must be no default either, or mimeapps.list would name a file that does
  // not exist. It therefore lists the library type alone.
  EXPECT_FALSE(std::filesystem::exists(user.Data() +
                                       "applications/pelorinwebbuilder-wenmoorscript.desktop"));
  EXPECT_EQ(ReadBytes(user.Config() + "mimeapps.list"),
            "[Default Applications]\n"
            "application/x-pelorinlibrary=pelorinwebbuilder-pelorinlibrary.desktop;\n");
  EXPECT_TRUE(ui.shown.empty());
}

// Even an empty store file would count as a write here, as would a run of the tools to refresh
// databases that did not change.
TEST_F(RegReaderTest, RemovalWhenNothingIsRegisteredDeletesAndWritesNothing) {
  regReader.Unregister();
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_TRUE(UserFiles().empty());
  EXPECT_TRUE(user.ToolRuns().empty());
}

TEST_F(RegReaderTest, RemovalTakesEveryTypeAwayAlsoAMagazineTypeLeftByAnotherInstallation) {
  regReader.Register();
  {
    // Plain registration writes no .pmg key, so the magazine type is put in by hand, with a
    // command that points elsewhere. "Unrelated" stands for a key that belongs to someone else and
    // must survive.
    platform::TRegistry other;
    ASSERT_TRUE(other.OpenKey(".pmg", true));
    other.WriteString("", "PelorinMagazine");
    ASSERT_TRUE(other.OpenKey("PelorinMagazine\\shell\\open\\command", true));
    other.WriteString("", "\"/elsewhere/PelorinWebBuilder\" \"%1\"");
    ASSERT_TRUE(other.OpenKey("Unrelated", true));
    other.WriteString("", "stays");
  }
  user.dir.Write("config/mimeapps.list",
                 ReadBytes(user.Config() + "mimeapps.list") + "text/html=firefox.desktop;\n");
  // This second registration finds the magazine type in the store and gives it a desktop entry as
  // well, which the check below confirms. Without that entry the removal would have nothing of the
  // kind to take away.
  regReader.Register();
  ASSERT_TRUE(std::filesystem::exists(user.Data() +
                                      "applications/pelorinwebbuilder-pelorinmagazine.desktop"));

  regReader.Unregister();
  EXPECT_EQ(StoreRows(), Rows{"Unrelated | @ | stays"});
  EXPECT_TRUE(ui.shown.empty());
  for (const char* folder : {"applications", "mime/packages"})
    for (const auto& entry : std::filesystem::directory_iterator(user.Data() + folder))
      EXPECT_FALSE(entry.path().filename().string().starts_with("pelorinwebbuilder-"))
          << entry.path();
  // The section heading stays because a default of another program still stands below it.
  EXPECT_EQ(ReadBytes(user.Config() + "mimeapps.list"),
            "[Default Applications]\ntext/html=firefox.desktop;\n");
}

TEST_F(RegReaderTest, AStoreThatCannotBeWrittenStopsRegistrationWithAnErrorThatSaysWhy) {
  // The configuration folder is a file: no store can be made below it.
  user.dir.Write("config", "a file");
  try {
    regReader.Register();
    FAIL() << "no error";
  } catch (const platform::EError& error) {
    // The text must name the first key to be written, the store's place and the system's reason,
    // so that the user can tell what to repair.
    const std::string text = error.what();
    EXPECT_TRUE(text.starts_with("register[")) << text;
    EXPECT_NE(text.find("\".plb\""), std::string::npos) << text;
    EXPECT_NE(text.find(user.Config() + "PelorinWebBuilder"), std::string::npos) << text;
    EXPECT_NE(text.find("Not a directory"), std::string::npos) << text;
  }
  // The store is written before the desktop files, so a failure there leaves the data folder
  // uncreated and the tools unstarted.
  EXPECT_FALSE(std::filesystem::exists(user.Data()));
  EXPECT_TRUE(user.ToolRuns().empty());
}

TEST_F(RegReaderTest, AValueThatCannotBeWrittenKeepsTheStepsBeforeItAndWritesNoOther) {
  const Rows all =
      Registered("\"" + programDir + "PelorinWebBuilder\" \"%1\"", "\"/usr/bin/mousepad\" \"%1\"");
  {
    // Room for a few steps only.
    FileSizeLimit limit(300);
    EXPECT_THROW(regReader.Register(), platform::EError);
  }
  // The steps in order up to the one that failed, whose key may have been created.
  Rows written = StoreRows();
  // The limit has to fall somewhere in the middle: with no rows or with all of them, the
  // comparisons below would prove nothing.
  ASSERT_FALSE(written.empty());
  ASSERT_LT(written.size(), all.size());
  // A step can fail between creating a key and writing its value. The last row may then be
  // "PelorinLibrary\shell" where the full list has "PelorinLibrary\shell | @ | open", so it is
  // compared as a beginning only.
  EXPECT_TRUE(all[written.size() - 1].starts_with(written.back())) << written.back();
  written.pop_back();
  // With the doubtful last row gone, the rest must equal the start of the full list exactly:
  // nothing skipped, nothing out of order.
  EXPECT_EQ(written, Rows(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(written.size())));
  EXPECT_FALSE(std::filesystem::exists(user.Data()));
  // Registering again completes it.
  regReader.Register();
  EXPECT_EQ(StoreRows(), all);
}

TEST_F(RegReaderTest, RemovalGoesOnPastKeysThatCannotBeDeletedAndSaysWhichStayed) {
  regReader.Register();
  const Rows registered = StoreRows();
  {
    FileSizeLimit limit;
    regReader.Unregister();
  }
  // While the limit holds, no deletion reaches the store. All four keys are reported in a single
  // message, which shows that removal went on after the first failure.
  EXPECT_EQ(StoreRows(), registered);
  ASSERT_EQ(ui.Messages().size(), 1u);
  const std::string message = ui.Messages().front();
  EXPECT_TRUE(message.starts_with("unregister[")) << message;
  for (const char* key : {"\".plb\"", "\"PelorinLibrary\"", "\".wnb\"", "\"WenmoorScript\""})
    EXPECT_NE(message.find(key), std::string::npos) << key;

  // With the limit lifted, the same call removes everything, and the count of one below is still
  // the earlier message.
  regReader.Unregister();
  EXPECT_TRUE(StoreRows().empty());
  EXPECT_EQ(ui.Messages().size(), 1u);
}

// Stores no registration writes, made to cost time, memory or stack. Each is either read at the
// cost of its size, with the registration written beside what it holds, or refused whole with the
// message of the limit it passes, the file left as it is.
TEST_F(RegReaderTest, HostileStoresAreReadInLinearTimeOrRefusedWithTheLimitTheyPass) {
  auto lines = [](size_t count, const std::function<std::string(size_t)>& line) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += line(i) + "\n";
    return text;
  };
  // Builds one key heading with the given number of parts: a depth of 3 gives "[Deep\k\k]".
  auto deepKey = [](size_t depth) {
    std::string key = "[Deep";
    for (size_t i = 1; i < depth; ++i) key += "\\k";
    return key + "]\n";
  };
  // The limits are tried from both sides where that is cheap: 512 parts are read and 100000
  // refused, while 100001 keys are one above the 100000 that the message names. In a refusal, %s
  // stands for the store's path, which is known only at run time.
  const struct {
    const char* name;
    std::string store;
    std::string refusal;  // the message of the limit, or empty for a store that is read
  } cases[] = {
      {"a key of 100 000 parts", deepKey(100000), "keydepth[%s][512]"},
      {"a key of as many parts as a store may have", deepKey(512), ""},
      {"20 000 extensions side by side",
       "[Cls]\n@=\"x\"\n" +
           lines(20000, [](size_t i) { return "[.e" + std::to_string(i) + "]\n@=\"Cls\""; }),
       ""},
      {"50 000 values in one key",
       "[Cls]\n" + lines(50000, [](size_t i) { return "\"v" + std::to_string(i) + "\"=\"x\""; }),
       ""},
      {"one key more than a store may have",
       lines(100001, [](size_t i) { return "[k" + std::to_string(i) + "]"; }),
       "keycount[%s][100000]"},
      {"a file larger than a store may be", "; " + std::string(17u << 20, 'x') + "\n",
       "storesize[%s][16]"},
  };
  const std::string store = user.Config() + "PelorinWebBuilder/classes_root.reg";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the store, so nothing registered in the case before it is left over.
    user.dir.Write("config/PelorinWebBuilder/classes_root.reg", c.store);
    ui.shown.clear();
    if (c.refusal.empty()) {
      EXPECT_TRUE(regReader.Register());
      // The key is looked up through a new TRegistry, so the registration must be readable from
      // the store beside the large content.
      EXPECT_TRUE(platform::TRegistry().KeyExists("PelorinLibrary\\shell\\open\\command"));
      EXPECT_TRUE(ui.shown.empty());
      continue;
    }
    std::string message = c.refusal;
    message.replace(message.find("%s"), 2, store);
    try {
      // The two calls report the same refusal differently: Register throws, while Unregister shows
      // a message and still returns true. The exact match on the messages also shows that Register
      // displayed nothing itself.
      regReader.Register();
      ADD_FAILURE() << "registered";
    } catch (const platform::EError& error) {
      EXPECT_EQ(std::string(error.what()), "register[" + message + "]");
    }
    EXPECT_TRUE(regReader.Unregister());
    EXPECT_EQ(ui.Messages(), Rows{"unregister[" + message + "]"});
    // The store must keep its bytes after both refused calls, since writing back a store that was
    // not fully read would lose the user's keys.
    EXPECT_EQ(ReadBytes(store), c.store);
  }
}

// Runs a shell command line and returns what it printed on both streams, its last line break
// dropped.
std::string Output(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  // The status is left untouched here, so callers start it at -1 to make a command that did not
  // run fail their check for 0.
  if (pipe == nullptr) return "<not run>";
  char buffer[4096];
  // Appending by length keeps zero bytes, and reading to the end lets the command finish before
  // pclose waits for it.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int result = pclose(pipe);
  // This is the wait status from pclose, not the bare exit code; it is 0 when the shell exited
  // normally with 0.
  if (status) *status = result;
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

// Inside single quotes the shell treats everything but the single quote as plain text. That one is
// written by closing, escaping and reopening: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The desktop's own tools, on the temporary folders only.
TEST_F(RegReaderTest, TheDesktopsToolsAcceptTheFilesAndKnowTheTypesUntilTheyAreRemoved) {
  user.UseRealTools();
  for (const char* tool : {"update-mime-database", "update-desktop-database",
                           "desktop-file-validate", "xdg-mime", "mimetype"}) {
    // The test needs all five tools, so a single missing one skips it rather than failing it.
    if (platform::FindProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  }
  // The folder holds a space, double quotes and a dollar sign, so the validator judges the escaped
  // form of the entries.
  Install("my \"programs\" $dir/", "/opt/my editor/ed");
  regReader.Register();
  for (const char* entry :
       {"pelorinwebbuilder-pelorinlibrary", "pelorinwebbuilder-wenmoorscript"}) {
    int status = -1;
    EXPECT_EQ(Output("desktop-file-validate " +
                         ShellQuoted(user.Data() + "applications/" + entry + ".desktop"),
                     &status),
              "");
    EXPECT_EQ(status, 0);
  }
  // The MIME database's own check: it warns about a package it cannot read.
  EXPECT_EQ(Output("update-mime-database " + ShellQuoted(user.Data() + "mime")), "");

  const std::string library = user.dir.Write("docs/sample.plb", "Name=Sample\r\n");
  // The capitals in the extension show that the "*.wnb" pattern matches whatever the case. The
  // file is empty, so the name alone decides its type.
  const std::string script = user.dir.Write("docs/engine.WNB", "");
  const struct {
    std::string file;
    std::string type;
    std::string entry;
  } types[] = {
      {library, "application/x-pelorinlibrary", "pelorinwebbuilder-pelorinlibrary.desktop"},
      {script, "application/x-wenmoorscript", "pelorinwebbuilder-wenmoorscript.desktop"},
  };
  for (const auto& t : types) {
    EXPECT_EQ(Output("xdg-mime query filetype " + ShellQuoted(t.file)), t.type);
    EXPECT_EQ(Output("xdg-mime query default " + t.type), t.entry);
  }

  regReader.Unregister();
  EXPECT_TRUE(ui.shown.empty());
  for (const auto& t : types) {
    // What a file counts as after removal is up to the desktop's own database, so the check asks
    // only that it is no longer this type. Unregister must have refreshed the databases itself,
    // since no update tool is run here in between.
    EXPECT_NE(Output("xdg-mime query filetype " + ShellQuoted(t.file)), t.type);
    EXPECT_EQ(Output("xdg-mime query default " + t.type), "");
  }
}

}  // namespace
