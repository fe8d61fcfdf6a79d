#include <gtest/gtest.h>

#include <filesystem>

#include "ScriptedUi.h"
#include "SettingsFolder.h"
#include "TempUserFolders.h"
#include "WaitUntil.h"
#include "external/UExecuter.h"
#include "platform/Errors.h"

namespace {

class ExecuterEditTest : public testing::Test {
 protected:
  ExecuterEditTest() {
    editor = program.Install("record_editor.sh", "editor folder/editor.sh");
    program.WriteSettings({{"EditorPath", editor}});
  }

  // What the editor recorded: its arguments and the size of the file when it started.
  std::string EditorRecord() const {
    std::string record = program.Dir() + "editor folder/editor_record.txt";
    if (!WaitUntil([&] { return std::filesystem::exists(record); })) return "editor did not run";
    return ReadBytes(record);
  }

  SettingsFolder program;
  ScriptedUi ui;
  TExecuter executer;
  std::string editor;
};

// An empty EditorPath is the desktop's editor for plain text: the entry that xdg-mime names as
// its default, started by the desktop's launcher, else xdg-open; with neither, the setting is what
// the message asks for. One test, since the launcher reads the data folders once a process.
TEST_F(ExecuterEditTest, WithoutAnEditorSetTheDesktopsTextEditorOpensTheFile) {
  TempUserFolders user;
  // The stand-ins find their own tools, whatever PATH the case gives.
  const std::string tools = program.Dir() + "tools/";
  program.Write("tools/xdg-mime",
                "#!/bin/sh\nPATH=/usr/bin:/bin\n"
                "[ \"$*\" = 'query default text/plain' ] && cat \"$(dirname \"$0\")/default\"\n");
  std::filesystem::permissions(tools + "xdg-mime", std::filesystem::perms::owner_all);
  program.Install("xdg-open", "tools/xdg-open");
  program.Write("tools/exit_code", "0");
  const std::string terminal = program.Dir() + "terminal/";
  program.Write(
      "terminal/xterm",
      "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/part\"\n"
      "mv \"$(dirname \"$0\")/part\" \"$(dirname \"$0\")/terminal_record.txt\"\n");
  std::filesystem::permissions(terminal + "xterm", std::filesystem::perms::owner_all);
  user.dir.Write("data/applications/text.editor.desktop",
                 "[Desktop Entry]\nType=Application\nName=Editor\nExec = \"" + editor +
                     "\" %f\nActions=new;\n[Desktop Action new]\nName=New\nExec=/bin/false\n");
  const std::string inTerminal =
      user.dir.Write("system-data/applications/terminal.editor.desktop",
                     "[Desktop Entry]\nType=Application\nName=Console Editor\nIcon=console-icon\n"
                     "Terminal=true\nExec=\"" +
                         editor + "\" --icon-is %i --name-is %c --entry-is %k %f\n");
  const std::string savedPath = getenv("PATH");
  program.WriteSettings({{"EditorPath", ""}});
  const std::string path = program.Write("my docs/dictionary.txt", "words");

  struct Case {
    const char* what;
    std::string named;  // what xdg-mime prints
    std::string path;
    const char* record;
    std::string recorded;
  };
  const std::string everywhere = tools + ":" + savedPath;
  const Case cases[] = {
      {"the default entry", "text.editor.desktop\n", everywhere, "editor folder/editor_record.txt",
       path + "\n5\n"},
      // A terminal on PATH alone, so that no terminal of the machine's is found first.
      {"an entry that runs in a terminal", "terminal.editor.desktop\n", tools + ":" + terminal,
       "terminal/terminal_record.txt",
       "-e\n" + editor + "\n--icon-is\n--icon\nconsole-icon\n--name-is\nConsole Editor\n" +
           "--entry-is\n" + inTerminal + "\n" + path + "\n"},
      {"no default", "", everywhere, "tools/opened.txt", path + "\n"},
      {"a default that is not installed", "gone.desktop\n", everywhere, "tools/opened.txt",
       path + "\n"},
      {"a name with a folder", "../applications/text.editor.desktop\n", everywhere,
       "tools/opened.txt", path + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    program.Write("tools/default", c.named);
    setenv("PATH", c.path.c_str(), 1);
    std::filesystem::remove(program.Dir() + c.record);
    executer.EditFile(path);
    const std::string record = program.Dir() + c.record;
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(record); }));
    EXPECT_EQ(ReadBytes(record), c.recorded);
    EXPECT_TRUE(ui.shown.empty());
  }

  // An entry that cannot start, here for want of a terminal, is named with the launcher's reason.
  program.Write("tools/default", "terminal.editor.desktop\n");
  setenv("PATH", tools.c_str(), 1);
  std::filesystem::remove(program.Dir() + "tools/opened.txt");
  executer.EditFile(path);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_TRUE(
      ui.Messages()[0].starts_with("desktopeditor[Console Editor (terminal.editor.desktop): "))
      << ui.Messages()[0];
  EXPECT_FALSE(std::filesystem::exists(program.Dir() + "tools/opened.txt"));

  ui.shown.clear();
  setenv("PATH", (program.Dir() + "editor folder").c_str(), 1);
  executer.EditFile(path);
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(ui.Messages(), std::vector<std::string>{"noeditor"});
}

TEST_F(ExecuterEditTest, ExistingFileWithSpacesReachesTheEditorAsOneArgument) {
  program.Write("my docs/spring issue.txt", "text");
  executer.EditFile(program.Dir() + "my docs\\spring issue.txt");
  EXPECT_EQ(EditorRecord(), program.Dir() + "my docs/spring issue.txt\n4\n");
  EXPECT_TRUE(ui.shown.empty());
}

// Like every path of the settings, a relative EditorPath lies in the program folder, wherever the
// program was started.
TEST_F(ExecuterEditTest, RelativeEditorPathLiesInTheProgramFolder) {
  program.WriteSettings({{"EditorPath", "editor folder\\editor.sh"}});
  program.Write("doc.txt", "abc");
  executer.EditFile(program.Dir() + "doc.txt");
  EXPECT_EQ(EditorRecord(), program.Dir() + "doc.txt\n3\n");
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ExecuterEditTest, MissingFileAnsweredNoIsLeftAlone) {
  ui.answers = {false};
  std::string path = program.Dir() + "new file.txt";
  executer.EditFile(path);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].kind, "yesno");
  EXPECT_EQ(ui.shown[0].caption, "title_filenotfound");
  EXPECT_EQ(ui.shown[0].text, "filenotfound[" + path + "]");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ExecuterEditTest, MissingFileAnsweredYesIsCreatedEmptyBeforeTheEditorStarts) {
  ui.answers = {true};
  std::string path = program.Dir() + "new file.txt";
  executer.EditFile(path);
  EXPECT_EQ(EditorRecord(), path + "\n0\n");
  EXPECT_EQ(ui.Messages(), std::vector<std::string>{});
}

TEST_F(ExecuterEditTest, FileThatCannotBeCreatedRaisesTheInputOutputError) {
  ui.answers = {true};
  EXPECT_THROW(executer.EditFile(program.Dir() + "no folder/new.txt"), platform::EInOutError);
}

TEST_F(ExecuterEditTest, EditorThatCannotStartIsReported) {
  std::string path = program.Write("article.txt", "");
  std::string notExecutable = program.Write("plain.txt", "");
  struct Case {
    std::string editor;
    std::string message;
  };
  // A missing editor is named with the setting that names it, not blamed on the file.
  for (const Case& c :
       {Case{program.Dir() + "no editor",
             "editornotfound[" + program.Dir() + "no editor][PelorinWebBuilder.ini]"},
        // Any other is named with its setting and why it did not start.
        Case{notExecutable,
             "program[" + notExecutable + "][notexecutable][EditorPath][PelorinWebBuilder.ini]"},
        Case{program.Dir(),
             "program[" + program.Dir() + "][notexecutable][EditorPath][PelorinWebBuilder.ini]"}}) {
    SCOPED_TRACE(c.editor);
    program.WriteSettings({{"EditorPath", c.editor}});
    ui.shown.clear();
    executer.EditFile(path);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{c.message});
  }
}

}  // namespace
