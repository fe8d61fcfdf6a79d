#include <gtest/gtest.h>

#include <stdlib.h>

#include <QTimer>
#include <array>
#include <filesystem>
#include <fstream>

#include "ScriptedUi.h"
#include "SettingsFolder.h"
#include "TempDir.h"
#include "external/EngineOutput.h"
#include "external/RunLog.h"
#include "external/UExecuter.h"
#include "platform/Process.h"

namespace {

class ExecuterEngineTest : public testing::Test {
 protected:
  ExecuterEngineTest() {
    program.Install("record_engine.sh", "engines/record.sh");
    UseEngine("/bin/sh", "engines\\record.sh");
    std::filesystem::create_directories(libraryDir);
  }

  void UseEngine(const std::string& interpreter, const std::string& engine) const {
    program.WriteSettings({{"PerlPath", interpreter}, {"Engine", engine}});
  }
  void UseEngineScript(const std::string& script) const {
    program.Write("engines/scripted.sh", script);
    UseEngine("/bin/sh", "engines/scripted.sh");
  }
  std::string Recorded(const std::string& folder) const {
    return ReadBytes(folder + "recorded_args.txt");
  }

  SettingsFolder program;
  ScriptedUi ui;
  TExecuter executer;
  TempDir library;
  std::string libraryDir = library.Path() + "my \"library\"/";
};

// 東京 and 表, whose second byte is a backslash, in the code page.
const std::string kTokyo = "\x93\x8c\x8b\x9e";
const std::string kTable = "\x95\x5c";

TEST_F(ExecuterEngineTest, EngineGetsEachItemAsOneArgumentInTheLibraryFolder) {
  EXPECT_TRUE(executer.RunEngine(libraryDir, "dict\\" + kTable + ".txt", "cover file.html",
                                 "page \"quoted\" $(x).html", "articles\\spring issue.txt",
                                 "out\\spring.html", "Main \\ " + kTokyo, "", ""));
  EXPECT_EQ(Recorded(libraryDir), std::filesystem::canonical(libraryDir).string() + "\n" +
                                      program.Dir() +
                                      "engines/record.sh\n"
                                      "dict/表.txt\n"
                                      "cover file.html\n"
                                      "page \"quoted\" $(x).html\n"
                                      "articles/spring issue.txt\n"
                                      "out/spring.html\n"
                                      "Main \\ " +
                                      kTokyo +
                                      "\n"
                                      "\n"
                                      "\n");
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ExecuterEngineTest, RequiredArgumentsAreChecked) {
  const std::array<std::string, 9> complete = {libraryDir, "d",   "c",          "p",         "a",
                                               "o",        "loc", "layout.css", "design.css"};
  struct Case {
    size_t emptied;
    bool runs;
  };
  // Index 7 is the layout style sheet: it may be empty only with the design style sheet.
  for (Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, false}, Case{4, false},
                 Case{5, false}, Case{6, false}, Case{7, false}, Case{8, true}}) {
    SCOPED_TRACE(c.emptied);
    std::array<std::string, 9> a = complete;
    a[c.emptied].clear();
    ui.shown.clear();
    std::filesystem::remove(libraryDir + "recorded_args.txt");
    EXPECT_EQ(executer.RunEngine(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]), c.runs);
    EXPECT_EQ(ui.Messages(),
              c.runs ? std::vector<std::string>{} : std::vector<std::string>{"shortargs"});
    EXPECT_EQ(std::filesystem::exists(libraryDir + "recorded_args.txt"), c.runs);
  }
}

TEST_F(ExecuterEngineTest, NoInterpreterSetIsReportedBeforeAnythingElse) {
  UseEngine("", "engines/record.sh");
  EXPECT_FALSE(executer.RunEngine("", "", "", "", "", "", "", "", ""));
  EXPECT_EQ(executer.GetEngineVersion(), "");
  EXPECT_EQ(ui.Messages(), (std::vector<std::string>{"noperl", "noperl"}));
}

TEST_F(ExecuterEngineTest, FailedRunShowsWhatTheEnginePrinted) {
  struct Case {
    std::string script;
    std::string message;
  };
  std::string numbers;
  for (int i = 1; numbers.size() < 4095; ++i) numbers += std::to_string(i) + "\n";
  for (const Case& c : {
           Case{"exit 1", "emessage[]"},
           Case{"echo out; echo err >&2; exit 2", "emessage[out\nerr\n]"},
           // Output cut at a zero byte or after 4095 bytes says so.
           Case{"printf 'before\\000after'; exit 1", "emessage[before\r\nnote_cut]"},
           // A megabyte: the engine must not block on the pipe, and only the head is kept.
           Case{"seq 1 200000; exit 1", "emessage[" + numbers.substr(0, 4095) + "\r\nnote_cut]"},
           // A crash is told apart from a failure.
           Case{"kill -SEGV $$", "emessage[note_signal[11]]"},
           Case{"echo crashed; kill -SEGV $$", "emessage[crashed\n\r\nnote_signal[11]]"},
       }) {
    SCOPED_TRACE(c.script);
    UseEngineScript(c.script);
    ui.shown.clear();
    EXPECT_FALSE(executer.RunEngine(libraryDir, "d", "c", "p", "a", "o", "loc", "", ""));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{c.message});
  }
}

// The engine names files as the file system spells them, in UTF-8; output that is no UTF-8
// (a document's text that it quotes) is the code page's.
TEST_F(ExecuterEngineTest, OutputInUtf8IsShownAsUtf8) {
  struct Case {
    std::string script;
    std::string message;
  };
  for (const Case& c : {
           Case{"printf 'no file: dic/\\350\\241\\250.txt'; exit 1",
                "emessage[no file: dic/" + kTable + ".txt]"},
           Case{"printf 'line \\225\\134'; exit 1", "emessage[line " + kTable + "]"},
           // The end of the kept output may cut a character in two; a whole one stays.
           Case{"printf '\\350\\241\\250\\350\\241'; exit 1", "emessage[" + kTable + "]"},
           Case{"printf 'dic/\\350\\241\\250'; exit 1", "emessage[dic/" + kTable + "]"},
       }) {
    SCOPED_TRACE(c.script);
    UseEngineScript(c.script);
    ui.shown.clear();
    EXPECT_FALSE(executer.RunEngine(libraryDir, "d", "c", "p", "a", "o", "loc", "", ""));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{c.message});
  }
}

// An interpreter that cannot be started is named, with the setting that names it and why; the
// engine never ran, so nothing speaks of its report.
TEST_F(ExecuterEngineTest, AnInterpreterThatCannotBeStartedIsNamedWithItsSettingAndWhy) {
  program.Write("not-executable", "#!/bin/sh\n");
  std::filesystem::create_directories(program.Dir() + "folder");
  struct Case {
    std::string perlPath;
    std::string shown;
    std::string reason;
  };
  for (const Case& c : {
           Case{program.Dir() + "no-perl", program.Dir() + "no-perl", "notfound"},
           Case{"no-such-perl-anywhere", "no-such-perl-anywhere", "notfound"},
           Case{program.Dir() + "not-executable", program.Dir() + "not-executable",
                "notexecutable"},
           Case{program.Dir() + "folder", program.Dir() + "folder", "notexecutable"},
       }) {
    SCOPED_TRACE(c.perlPath);
    UseEngine(c.perlPath, "engines/record.sh");
    ui.shown.clear();
    const std::string text =
        "program[" + c.shown + "][" + c.reason + "][PerlPath][PelorinWebBuilder.ini]";
    EXPECT_FALSE(executer.RunEngine(libraryDir, "d", "c", "p", "a", "o", "loc", "", ""));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{text});
    EXPECT_EQ(executer.GetEngineVersion(), text);
  }
  std::string output;
  EXPECT_EQ(executer.RunCommand(output, {program.Dir() + "no-perl"}, program.Dir()), 99);
}

// A missing engine script is named with its setting before the interpreter would start.
TEST_F(ExecuterEngineTest, AMissingEngineScriptIsNamedWithItsSetting) {
  for (const char* engine : {"engines/none.sh", "engines"}) {
    SCOPED_TRACE(engine);
    UseEngine("/bin/sh", engine);
    ui.shown.clear();
    const size_t logged = EngineRunLog().Runs().size();
    const std::string text =
        "noengine[" + program.Dir() + engine + "][Engine][PelorinWebBuilder.ini]";
    EXPECT_FALSE(executer.RunEngine(libraryDir, "d", "c", "p", "a", "o", "loc", "", ""));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{text});
    EXPECT_EQ(executer.GetEngineVersion(), text);
    EXPECT_EQ(EngineRunLog().Runs().size(), logged) << "nothing was started";
  }
}

TEST_F(ExecuterEngineTest, VersionQueryRunsInTheProgramFolder) {
  EXPECT_EQ(executer.GetEngineVersion(), "sample engine 1.0\n");
  EXPECT_EQ(Recorded(program.Dir()), std::filesystem::canonical(program.Dir()).string() + "\n" +
                                         program.Dir() + "engines/record.sh\n-version\n");
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ExecuterEngineTest, OutputIsLeftAloneWhenNothingWasPrinted) {
  std::string output = "before";
  EXPECT_EQ(executer.RunCommand(output, {"/bin/sh", "-c", "exit 4"}, libraryDir), 4);
  EXPECT_EQ(output, "before");
  EXPECT_EQ(executer.RunCommand(output, {"/bin/sh", "-c", "printf '\\000x'"}, libraryDir), 0);
  EXPECT_EQ(output, "note_cut");
}

EngineJob SpringJob(const std::string& libraryDir) {
  return {
      "Spring \x93\x8c\x8b\x9e", "spring.pmg", libraryDir, "d", "c", "p", "a", "o", "loc", "", ""};
}

// The log holds every run whole, newest first; the failure's message stays what it was: the head
// of the output, marked as cut.
TEST_F(ExecuterEngineTest, RunLogHoldsTheWholeOutputOfEveryRun) {
  const size_t before = EngineRunLog().Runs().size();
  UseEngineScript("head -c 5000000 /dev/zero | tr '\\0' x; exit 1");
  EXPECT_EQ(executer.Build(SpringJob(libraryDir)), EngineResult::Failed);
  EXPECT_EQ(ui.Messages(),
            std::vector<std::string>{"emessage[" + std::string(4095, 'x') + "\r\nnote_cut]"});
  // Not UTF-8: kept as printed, read in the code page.
  UseEngineScript("printf 'line \\225\\134'");
  EXPECT_EQ(executer.Build(SpringJob(libraryDir)), EngineResult::Built);

  const std::deque<EngineRun>& runs = EngineRunLog().Runs();
  ASSERT_EQ(runs.size(), before + 2);
  const EngineRun& big = runs[1];
  EXPECT_EQ(big.magazine, "Spring \x93\x8c\x8b\x9e");
  EXPECT_EQ(big.magazineFile, "spring.pmg");
  EXPECT_EQ(big.location, "loc");
  EXPECT_EQ(big.argv, (std::vector<std::string>{"/bin/sh", program.Dir() + "engines/scripted.sh",
                                                "d", "c", "p", "a", "o", "loc", "", ""}));
  EXPECT_EQ(big.workingDir, libraryDir);
  EXPECT_EQ(big.end, EngineRun::End::Exited);
  EXPECT_EQ(big.exitCode, 1);
  EXPECT_EQ(big.printedBytes, 5000000u);
  EXPECT_EQ(big.output, std::string(5000000, 'x'));
  EXPECT_FALSE(big.Built());
  EXPECT_GT(big.seconds, 0);

  const EngineRun& plain = runs[0];
  EXPECT_TRUE(plain.Built());
  EXPECT_EQ(plain.output, "line \x95\x5c");
  EXPECT_EQ(OutputUnicode(plain.output), QStringLiteral("line 表"));
}

// A stopped run is no failure to report and never built, also when the engine traps SIGTERM
// and exits with 0: one short message names the magazine.
TEST_F(ExecuterEngineTest, StoppedRunSaysWhichMagazineAndIsLoggedAsStopped) {
  for (const char* script :
       {"echo working; sleep 20",
        "trap 'exit 0' TERM; echo working; i=0; while [ $i -lt 400 ]; do sleep 0.05; "
        "i=$((i+1)); done"}) {
    SCOPED_TRACE(script);
    UseEngineScript(script);
    ui.shown.clear();
    platform::ClearStop();
    QTimer::singleShot(200, [] { platform::RequestStop(); });
    EXPECT_EQ(executer.Build(SpringJob(libraryDir)), EngineResult::Stopped);
    platform::ClearStop();
    // A run of one magazine has no later magazines to speak of.
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"stopped_one[Spring \x93\x8c\x8b\x9e]"});
    const EngineRun& run = EngineRunLog().Runs().front();
    EXPECT_EQ(run.end, EngineRun::End::Stopped);
    EXPECT_FALSE(run.Built());
    // The shell may add a line for the child that the stop ended.
    EXPECT_EQ(run.output.rfind("working\n", 0), 0u) << run.output;
  }
}

// A relative PerlPath is found as a shell finds a command, never in the library folder that
// becomes the engine's working folder: programs planted there record that they ran.
TEST_F(ExecuterEngineTest, InterpreterIsNeverTakenFromTheLibraryFolder) {
  const std::string planted = "#!/bin/sh\necho ran >> \"" + libraryDir + "planted_ran\"\n";
  for (const char* place : {"perl", "bin/perl"}) {
    const std::string path = libraryDir + place;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << planted;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  // The program folder's own bin/perl hands the script to the shell.
  const std::string own = program.Write("bin/perl", "#!/bin/sh\nexec /bin/sh \"$@\"\n");
  std::filesystem::permissions(own, std::filesystem::perms::owner_all);
  const char* savedPath = getenv("PATH");
  const std::string kept = savedPath != nullptr ? savedPath : "";
  setenv("PATH", ".::bin", 1);  // relative folders only: nothing is found through them

  UseEngine("perl", "engines/record.sh");
  EXPECT_FALSE(executer.RunEngine(libraryDir, "d", "c", "p", "a", "o", "loc", "", ""));
  EXPECT_EQ(ui.Messages(),
            std::vector<std::string>{"program[perl][notfound][PerlPath][PelorinWebBuilder.ini]"});

  UseEngine("bin/perl", "engines/record.sh");
  EXPECT_TRUE(executer.RunEngine(libraryDir, "d", "c", "p", "a", "o", "loc", "", ""));
  EXPECT_NE(Recorded(libraryDir), "");

  setenv("PATH", kept.c_str(), 1);
  EXPECT_FALSE(std::filesystem::exists(libraryDir + "planted_ran"));
}

}  // namespace
