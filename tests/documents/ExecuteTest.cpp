// Execute and the builds of the listed magazines, against a stand-in engine run by /bin/sh.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "DocumentsTestSupport.h"
#include "RunLogBudget.h"
#include "ScriptedUi.h"
#include "TempUserFolders.h"
#include "documents/UMagazineReader.h"
#include "external/BuildPass.h"
#include "external/BuildState.h"
#include "external/RunLog.h"
#include "external/RunScheduler.h"
#include "external/UExecuter.h"
#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/UserFolders.h"
#include "settings/UIniFileReader.h"

namespace {

using Texts = std::vector<std::string>;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

const std::string kLibrary = CrLf({
    "Name=Runs",
    "Dir.Magazine=mag\\",
    "Default.File.Dictionary=dic\\d.txt",
    "Default.File.Cover=c.html",
    "Default.File.Page=p.html",
    "Default.Dir.Article=art\\",
    "Default.Dir.Destination=out\\",
    "Default.File.LayoutCSS=layout.css",
    "Default.File.DesignCSS=design.css",
    "Location=Office",
    "Location.Office.Dir.Destination=office\\",
    "File.Magazine=a.pmg",
    "File.Magazine=b.pmg",
    "File.Magazine=c.pmg",
});

class ExecuteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The engine's wait runs a Qt event loop.
    if (QCoreApplication::instance() == nullptr) {
      static int argc = 1;
      static char name[] = "documents_tests";
      static char* argv[] = {name, nullptr};
      application = new QCoreApplication(argc, argv);
    }
  }
  static void TearDownTestSuite() {
    delete application;
    application = nullptr;
  }

  void SetUp() override {
    program.Write("PelorinWebBuilder.ini",
                  "[PelorinWebBuilder]\r\nLang=language.ini\r\nPerlPath=/bin/sh\r\n"
                  "Engine=engines\\engine.sh\r\n");
    program.Write("language.ini", Fixture("language.ini"));
    program.Write("version.txt", "appliname=test\r\n");
    program.Write("engines/engine.sh", Fixture("engine.sh"));
    reader = std::make_unique<TIniFileReader>(program.Path() + "PelorinWebBuilder");
    IniReader = reader.get();
    Executer = &executer;

    temp.Write("library/mag/a.pmg", "File.Article=a.txt\r\nFile.Destination=a.html\r\n");
    temp.Write("library/mag/b.pmg", "File.Article=fail.txt\r\nFile.Destination=b.html\r\n");
    temp.Write("library/mag/c.pmg",
               "File.Article=c.txt\r\nFile.Destination=c.html\r\nDir.Destination=c\\\r\n"
               "File.LayoutCSS=c.css\r\n");
    host.Open(temp.Write("library/runs.plb", kLibrary));
    host.Select("Office");
  }
  void TearDown() override {
    Executer = nullptr;
    IniReader = nullptr;
  }
  Texts Runs() const { return Lines(temp.Read("library/runs.txt")); }
  // The builds of the listed magazines and of one, as the window and the command line run them.
  bool ExecuteAll(int jobs = 1, BuildState* state = nullptr, bool onlyChanged = false) {
    return BuildMagazines(host.Library.ToBuild(), host.progress, jobs, state, onlyChanged);
  }
  bool ExecuteOne(const std::shared_ptr<TMagazineReader>& magazine, BuildState& state) {
    return BuildMagazine(host.Library.ToBuild(magazine), state);
  }

  static QCoreApplication* application;
  TempDir program;
  std::unique_ptr<TIniFileReader> reader;
  TExecuter executer;
  ScriptedUi ui;
  TempDir temp;
  TestHost host;
};

QCoreApplication* ExecuteTest::application = nullptr;

const std::string kRunA =
    "library|dic/d.txt|c.html|p.html|art/a.txt|office/a.html|Office|layout.css|design.css";
const std::string kRunB =
    "library|dic/d.txt|c.html|p.html|art/fail.txt|office/b.html|Office|layout.css|design.css";
const std::string kRunC =
    "library|dic/d.txt|c.html|p.html|art/c.txt|c/c.html|Office|c.css|design.css";

TEST_F(ExecuteTest, ExecuteRunsTheEngineWithTheEffectiveArguments) {
  EXPECT_TRUE(host.Library.GetMagazine(0)->Execute());
  EXPECT_EQ(Runs(), Texts{kRunA});
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ExecuteTest, ExecuteReportsAFailedRun) {
  EXPECT_FALSE(host.Library.GetMagazine(1)->Execute());
  EXPECT_EQ(ui.Messages(), Texts{"emessage[engine failed on art/fail.txt\n]"});
}

TEST_F(ExecuteTest, ExecuteAllRunsEveryMagazineAndReportsEachFailure) {
  EXPECT_FALSE(ExecuteAll());
  EXPECT_EQ(Runs(), (Texts{kRunA, kRunB, kRunC}));
  // The failure names its magazine; the bar stands where the text's count does.
  EXPECT_EQ(ui.Messages(), (Texts{"magazine[b.pmg][emessage[engine failed on art/fail.txt\n]]",
                                  "summary[2/3][b.pmg]"}));
  EXPECT_EQ(host.progress.calls,
            (Texts{"Start 0 3", "Step 1/3 a.pmg", "Position 1", "Ended a.pmg built logged",
                   "Step 2/3 b.pmg", "Position 2", "Ended b.pmg failed logged", "Step 3/3 c.pmg",
                   "Position 3", "Ended c.pmg built logged", "Finish"}));
}

// After the messages of each failure, one summary names how many were built and which failed.
TEST_F(ExecuteTest, ExecuteAllSumsUpTheFailures) {
  temp.Write("library/mag/d.pmg",
             "Name=Dee\r\nFile.Article=fail2.txt\r\nFile.Destination=d.html\r\n");
  host.Library.InsertMagazine(3, host.Library.FindMagazine(temp.Path() + "library/mag/d.pmg"));
  EXPECT_FALSE(ExecuteAll());
  EXPECT_EQ(ui.Messages(), (Texts{"magazine[b.pmg][emessage[engine failed on art/fail.txt\n]]",
                                  "magazine[Dee][emessage[engine failed on art/fail2.txt\n]]",
                                  "summary[2/4][b.pmg, Dee]"}));
}

// A stop in the middle: the stopped magazine says so, no failure or summary is reported, and
// the magazines after it are not started.
TEST_F(ExecuteTest, ExecuteAllStoppedStartsNoFurtherMagazine) {
  std::string engine = Fixture("engine.sh");
  engine.insert(engine.find("case"), "case \"$4\" in *fail*) sleep 20 ;; esac\n");
  program.Write("engines/engine.sh", engine);
  QTimer::singleShot(300, [] { platform::RequestStop(); });
  EXPECT_FALSE(ExecuteAll());
  EXPECT_EQ(Runs(), (Texts{kRunA, kRunB}));
  EXPECT_EQ(ui.Messages(), Texts{"stopped[b.pmg]"});
  EXPECT_EQ(host.progress.calls.end()[-2], "Ended b.pmg stopped logged");
  EXPECT_EQ(host.progress.calls.back(), "Finish");
  // The stop is over with its run: the next run builds again.
  EXPECT_FALSE(platform::StopRequested());
  EXPECT_TRUE(host.Library.GetMagazine(0)->Execute());
}

// Several engines at once: never more than the jobs, never two that build the same file at once
// (magazine d builds a's file), and the results reported in list order whatever the order of
// finishing. The engine notes how many run beside it and whether its file was being built.
TEST_F(ExecuteTest, ExecuteAllWithJobsRunsSideBySideAndReportsInListOrder) {
  program.Write("engines/engine.sh",
                "file=$(printf '%s' \"$5\" | tr / _)\nmkdir -p running building\n"
                "mkdir \"building/$file\" 2>/dev/null || echo \"$5\" >> overlaps.txt\n"
                "touch running/$$\nls running | wc -l >> beside.txt\n"
                "printf '%s\\n' \"$4\" >> started.txt\n"
                "case \"$4\" in *fail2*) sleep 0.1;; *) sleep 0.4;; esac\n"
                "rm running/$$; rmdir \"building/$file\"\n"
                "case \"$4\" in *fail*) echo \"engine failed on $4\"; exit 1;; esac\n");
  temp.Write("library/mag/d.pmg",
             "Name=Dee\r\nFile.Article=fail2.txt\r\nFile.Destination=a.html\r\n");
  host.Library.InsertMagazine(3, host.Library.FindMagazine(temp.Path() + "library/mag/d.pmg"));
  // With four jobs there are more than files to build: d still waits for a.
  for (int jobs : {2, 3, 4}) {
    SCOPED_TRACE(jobs);
    ui.shown.clear();
    host.progress.calls.clear();
    std::filesystem::remove(temp.Path() + "library/beside.txt");
    EXPECT_FALSE(ExecuteAll(jobs));
    EXPECT_FALSE(platform::FileExists(temp.Path() + "library/overlaps.txt"));
    int most = 0;
    for (const std::string& line : Lines(temp.Read("library/beside.txt")))
      most = std::max(most, std::stoi(line));
    EXPECT_EQ(most, std::min(jobs, 3));
    EXPECT_EQ(ui.Messages(), (Texts{"magazine[b.pmg][emessage[engine failed on art/fail.txt\n]]",
                                    "magazine[Dee][emessage[engine failed on art/fail2.txt\n]]",
                                    "summary[2/4][b.pmg, Dee]"}));
    std::vector<std::string> ended;
    for (const std::string& call : host.progress.calls)
      if (call.rfind("Ended ", 0) == 0) ended.push_back(call);
    EXPECT_EQ(ended, (Texts{"Ended a.pmg built logged", "Ended b.pmg failed logged",
                            "Ended c.pmg built logged", "Ended Dee failed logged"}));
    EXPECT_EQ(host.progress.calls.back(), "Finish");
  }
}

// A file reached through a symbolic link is the file it links to: the magazine inserted second
// builds a's file under another name, and the two never run at once. The engine marks the real
// file it builds.
TEST_F(ExecuteTest, ExecuteAllWithJobsTakesALinkedDestinationForTheFileItNames) {
  const struct {
    const char* name;
    const char* file;
    const char* magazine;
    const char* link;
    const char* target;
  } cases[] = {
      {"a link to the folder", "e.pmg",
       "File.Article=e.txt\r\nFile.Destination=a.html\r\nDir.Destination=link\\\r\n",
       "library/link", "office"},
      {"a link to the file", "f.pmg", "File.Article=f.txt\r\nFile.Destination=alias.html\r\n",
       "library/office/alias.html", "a.html"},
  };
  program.Write("engines/engine.sh",
                "real=$(realpath -m \"$5\")\nmkdir -p \"$(dirname \"$real\")\"\n"
                "mkdir \"$real.building\" 2>/dev/null || echo \"$5\" >> overlaps.txt\n"
                "printf '%s\\n' \"$4\" >> started.txt\nsleep 0.3\nrmdir \"$real.building\"\n");
  // a's file from an earlier build, for the link to it.
  temp.Write("library/office/a.html", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* record : {"library/started.txt", "library/overlaps.txt"})
      std::filesystem::remove(temp.Path() + record);
    std::filesystem::create_symlink(c.target, temp.Path() + c.link);
    const std::string file = temp.Write(std::string("library/mag/") + c.file, c.magazine);
    host.Library.InsertMagazine(1, host.Library.FindMagazine(file));
    EXPECT_TRUE(ExecuteAll(3));
    EXPECT_FALSE(platform::FileExists(temp.Path() + "library/overlaps.txt"))
        << temp.Read("library/overlaps.txt");
    Texts started = Lines(temp.Read("library/started.txt"));
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (Texts{"art/a.txt", "art/c.txt", std::string("art/") + c.file[0] + ".txt",
                              "art/fail.txt"}));
    host.Library.DeleteMagazine(1);
    std::filesystem::remove(temp.Path() + c.link);
  }
}

// A stop with several engines running stops them all and starts no other.
TEST_F(ExecuteTest, ExecuteAllWithJobsStopsEveryRunningEngine) {
  program.Write("engines/engine.sh",
                "printf '%s\\n' \"$4\" >> started.txt\nsleep 20 & echo $! >> children.txt; wait\n");
  // The stop comes once both engines have started their children.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const std::string children = temp.Path() + "library/children.txt";
    if (platform::FileExists(children) && Lines(temp.Read("library/children.txt")).size() == 2) {
      poll.stop();
      platform::RequestStop();
    }
  });
  poll.start(20);
  EXPECT_FALSE(ExecuteAll(2));
  Texts started = Lines(temp.Read("library/started.txt"));
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, (Texts{"art/a.txt", "art/fail.txt"}));
  EXPECT_EQ(ui.Messages(), (Texts{"stopped[a.pmg]", "stopped[b.pmg]"}));
  for (const std::string& child : Lines(temp.Read("library/children.txt")))
    EXPECT_FALSE(std::filesystem::exists("/proc/" + child)) << child;
}

// Runs one after another and side by side, as the command line's --build and --jobs make them,
// never hold more output than the log's budget: a run's part counts while it reads, the outputs
// let go free their buffers, and each logged output is the head of what was printed.
TEST_F(ExecuteTest, ExecuteAllKeepsTheRunLogWithinItsBudget) {
  constexpr std::size_t kBudget = 8192;
  constexpr std::size_t kPrinted = 3 * kBudget;
  constexpr std::size_t kRuns = 3 * 3;
  program.Write("engines/engine.sh",
                "head -c " + std::to_string(kPrinted) + " /dev/zero | tr '\\0' x\nsleep 0.1\n");
  RunLogBudget budget(kBudget);
  std::size_t mostHeld = 0;
  std::size_t mostOutputs = 0;
  std::size_t mostRoom = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const std::size_t outputs = HeldOutputBytes(EngineRunLog());
    mostHeld = std::max(mostHeld, EngineRunLog().HeldBytes());
    mostOutputs = std::max(mostOutputs, outputs);
    mostRoom = std::max(mostRoom, EngineRunLog().HeldBytes() - outputs);
  });
  poll.start(5);
  for (std::size_t jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    mostRoom = 0;
    for (std::size_t round = 0; round < kRuns / 3; ++round)
      EXPECT_TRUE(ExecuteAll(static_cast<int>(jobs)));
    const std::deque<EngineRun>& runs = EngineRunLog().Runs();
    ASSERT_GE(runs.size(), kRuns);
    // The runs of one batch read their outputs at the same time.
    for (std::size_t batch = 0; batch < kRuns; batch += jobs) {
      std::size_t together = 0;
      for (std::size_t i = batch; i < batch + jobs; ++i) together += runs[i].output.size();
      EXPECT_LE(together, kBudget) << "batch " << batch;
    }
    for (std::size_t i = 0; i < kRuns; ++i) {
      EXPECT_EQ(runs[i].printedBytes, kPrinted);
      EXPECT_EQ(runs[i].output, std::string(runs[i].output.size(), 'x'));
    }
    // While a run read, its room was spoken for.
    EXPECT_EQ(mostRoom, kBudget);
    // The first of the newest batch took the budget while it ran, and keeps it.
    EXPECT_EQ(runs[jobs - 1].output.size(), kBudget);
    EXPECT_LE(HeldOutputBytes(EngineRunLog()), kBudget);
  }
  EXPECT_LE(mostHeld, kBudget);
  EXPECT_LE(mostOutputs, kBudget);
  EXPECT_GT(mostHeld, 0u);
}

TEST_F(ExecuteTest, ExecuteAllSucceedsWhenEveryRunDoes) {
  host.Library.DeleteMagazine(1);
  EXPECT_TRUE(ExecuteAll());
  EXPECT_EQ(Runs(), (Texts{kRunA, kRunC}));
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ExecuteTest, ExecuteAllRunsTheDocumentsListedWhenItStarted) {
  host.progress.onPosition = [this](int) { host.magazines.Clear(); };
  EXPECT_FALSE(ExecuteAll());
  EXPECT_EQ(Runs(), (Texts{kRunA, kRunB, kRunC}));
  EXPECT_EQ(host.progress.calls.back(), "Finish");
}

TEST_F(ExecuteTest, ExecuteAllWithoutMagazinesShowsNoProgress) {
  for (int i = 0; i < 3; ++i) host.Library.DeleteMagazine(0);
  EXPECT_TRUE(ExecuteAll());
  EXPECT_TRUE(host.progress.calls.empty());
  EXPECT_FALSE(platform::FileExists(temp.Path() + "library/runs.txt"));
}

// Magazine b's file cannot be read: it is listed, and every run leaves it out and says so, one
// after another and side by side (where the engine must not build it from inherited settings).
TEST_F(ExecuteTest, UnreadableMagazineIsLeftOutOfEveryRun) {
  temp.Write("library/mag/b.pmg", std::string(300, '.') + "=too deep\r\n");
  host.Open(temp.Path() + "library/runs.plb");
  host.Select("Office");
  ASSERT_EQ(host.Texts(host.magazines), (Texts{"a.pmg", "b.pmg?", "c.pmg"}));
  const std::string reason = host.Library.GetMagazine(1)->ReadError();
  EXPECT_NE(reason.find("mag/b.pmg"), std::string::npos) << reason;
  ui.shown.clear();

  EXPECT_FALSE(host.Library.GetMagazine(1)->Execute());
  EXPECT_EQ(ui.Messages(), (Texts{"left_out[" + reason + "]"}));
  for (int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    ui.shown.clear();
    host.progress.calls.clear();
    std::filesystem::remove(temp.Path() + "library/runs.txt");
    EXPECT_FALSE(ExecuteAll(jobs));
    Texts runs = Runs();
    std::sort(runs.begin(), runs.end());
    EXPECT_EQ(runs, (Texts{kRunA, kRunC}));
    EXPECT_EQ(ui.Messages(), (Texts{"left_out[" + reason + "]", "summary[2/3][b.pmg?]"}));
    EXPECT_NE(std::find(host.progress.calls.begin(), host.progress.calls.end(),
                        "Ended b.pmg? failed unlogged"),
              host.progress.calls.end());
    EXPECT_EQ(host.progress.calls.back(), "Finish");
  }
}

// Magazine b's listed file is not there: the entry stays, to be saved, but no run builds it from
// the library's settings alone, one after another or side by side, and each says why.
TEST_F(ExecuteTest, AMissingMagazineFileIsLeftOutOfEveryRun) {
  std::filesystem::remove(temp.Path() + "library/mag/b.pmg");
  host.Open(temp.Path() + "library/runs.plb");
  host.Select("Office");
  ASSERT_EQ(host.Texts(host.magazines), (Texts{"a.pmg", "b.pmg", "c.pmg"}));
  const std::string reason =
      platform::EInOutError(temp.Path() + "library/mag/b.pmg", ENOENT).what();
  ui.shown.clear();
  EXPECT_FALSE(host.Library.GetMagazine(1)->Execute());
  EXPECT_EQ(ui.Messages(), (Texts{"left_out[" + reason + "]"}));
  for (int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    ui.shown.clear();
    std::filesystem::remove(temp.Path() + "library/runs.txt");
    EXPECT_FALSE(ExecuteAll(jobs));
    Texts runs = Runs();
    std::sort(runs.begin(), runs.end());
    EXPECT_EQ(runs, (Texts{kRunA, kRunC}));
    EXPECT_EQ(ui.Messages(), (Texts{"left_out[" + reason + "]", "summary[2/3][b.pmg]"}));
  }
  EXPECT_FALSE(std::filesystem::exists(temp.Path() + "library/mag/b.pmg"));
}

TEST_F(ExecuteTest, NoStyleSheetsRunWithTwoEmptyArguments) {
  host.Library.SetDefaultLayoutCSS("");
  host.Library.SetDefaultDesignCSS("");
  EXPECT_TRUE(host.Library.GetMagazine(0)->Execute());
  EXPECT_EQ(Runs(), Texts{"library|dic/d.txt|c.html|p.html|art/a.txt|office/a.html|Office||"});
}

TEST_F(ExecuteTest, DesignWithoutLayoutIsRefused) {
  host.Library.SetDefaultLayoutCSS("");
  EXPECT_FALSE(host.Library.GetMagazine(0)->Execute());
  EXPECT_EQ(ui.Messages(), Texts{"shortargs"});
  EXPECT_FALSE(platform::FileExists(temp.Path() + "library/runs.txt"));
}

TEST_F(ExecuteTest, UnderDefaultTheLibraryFoldersApply) {
  host.Select("Default");
  EXPECT_TRUE(host.Library.GetMagazine(0)->Execute());
  EXPECT_EQ(Runs(), Texts{"library|dic/d.txt|c.html|p.html|art/a.txt|out/a.html|Default|"
                          "layout.css|design.css"});
}

}  // namespace

// A build of what changed resolves every magazine ahead of the runs, and the library's settings
// once for them all: a magazine that it leaves out keeps its document as it was read, and a
// library setting changed between two builds is seen by the second.
TEST_F(ExecuteTest, ABuildOfWhatChangedGrowsNoDocumentAndSeesTheLibraryAsItIs) {
  TempUserFolders user;
  // An engine that also writes the page, which a build of what changed looks for.
  std::string engine = Fixture("engine.sh");
  engine.replace(engine.rfind("exit 0"), 6, "mkdir -p \"$(dirname \"$5\")\" && : > \"$5\"\n");
  program.Write("engines/engine.sh", engine);
  BuildState state(platform::NativePath(host.Library.Dir + host.Library.FileName));
  EXPECT_FALSE(ExecuteAll(1, &state, true));
  EXPECT_EQ(Runs(), (Texts{kRunA, kRunB, kRunC}));

  host.Open(temp.Path() + "library/runs.plb");
  host.Select("Office");
  std::filesystem::remove(temp.Path() + "library/runs.txt");
  EXPECT_FALSE(ExecuteAll(1, &state, true));
  EXPECT_EQ(Runs(), Texts{kRunB});  // only the one that failed
  for (int i : {0, 2}) {
    const TMagazineReader& magazine = *host.Library.GetMagazine(i);
    TTreeIniFile read;
    read.LoadFromFile(magazine.Dir + magazine.FileName);
    EXPECT_EQ(magazine.Tree.SaveToText(), read.SaveToText()) << magazine.FileName;
  }

  host.Library.Tree.WriteValue("Default.File.Dictionary", "dic\\e.txt");
  std::filesystem::remove(temp.Path() + "library/runs.txt");
  EXPECT_FALSE(ExecuteAll(1, &state, true));
  auto withNewDictionary = [](std::string run) {
    return run.replace(run.find("dic/d.txt"), 9, "dic/e.txt");
  };
  EXPECT_EQ(Runs(),
            (Texts{withNewDictionary(kRunA), withNewDictionary(kRunB), withNewDictionary(kRunC)}));
}

// A run of one magazine waits while another process builds its page, as a run of every magazine
// does, and its result is recorded.
TEST_F(ExecuteTest, ARunOfOneMagazineWaitsForItsPageAndIsRecorded) {
  TempUserFolders user;
  const std::shared_ptr<TMagazineReader> magazine = host.Library.GetMagazine(0);
  const std::string page = platform::NativePath(host.Library.Dir + magazine->DestinationPath());
  std::unique_ptr<platform::FileLock> held = platform::FileLock::Try(
      platform::ProgramStateFolder() + "locks/" +
      DigestText(std::filesystem::weakly_canonical(page).string()) + ".lock");
  ASSERT_TRUE(held);
  bool ranWhileHeld = true;
  QTimer::singleShot(300, [&] {
    ranWhileHeld = std::filesystem::exists(temp.Path() + "library/runs.txt");
    held.reset();
  });
  BuildState state(platform::NativePath(host.Library.Dir + host.Library.FileName));
  EXPECT_TRUE(ExecuteOne(magazine, state));
  EXPECT_FALSE(ranWhileHeld);
  EXPECT_EQ(Runs(), Texts{kRunA});
  const std::optional<BuildState::Last> last =
      state.LastOf(platform::NativePath(magazine->Dir + magazine->FileName), "Office");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->result, BuildState::Result::Built);
}

namespace {

// Records the article it builds, and takes a second for the one that slow.txt names.
const char* const kSlowEngine =
    "printf '%s\\n' \"$4\" >> started.txt\n"
    "[ \"$4\" = \"$(cat slow.txt)\" ] && sleep 1\n"
    "exit 0\n";

// The magazine that a progress call names: "Step 1/3 a.pmg", "Ended a.pmg built logged".
std::string NamedIn(const std::string& call) {
  if (call.rfind("Step ", 0) == 0) return call.substr(call.rfind(' ') + 1);
  return call.substr(6, call.find(' ', 6) - 6);
}

}  // namespace

// Side by side, each run's time is its own engine's, also for the quick ones that are reported
// only after a slow one before them in the list; the lines, the report and the window read it
// from the run log.
TEST_F(ExecuteTest, ExecuteAllWithJobsTimesEachRunByItsOwnEngine) {
  program.Write("engines/engine.sh", kSlowEngine);
  temp.Write("library/slow.txt", "art/a.txt\n");
  EXPECT_TRUE(ExecuteAll(3));
  std::map<std::string, double> seconds;
  // Newest first: the first of each magazine is this run's.
  for (const EngineRun& run : EngineRunLog().Runs()) seconds.emplace(run.magazine, run.seconds);
  ASSERT_EQ(seconds.size(), 3u);
  EXPECT_GE(seconds.at("a.pmg"), 1.0);
  EXPECT_LT(seconds.at("b.pmg"), 0.5);
  EXPECT_LT(seconds.at("c.pmg"), 0.5);
}

// Side by side, the progress names a magazine that runs now, never one already reported, until
// the last is; the count and the bar go with the reported ones. Here c runs on alone after a and
// b have ended.
TEST_F(ExecuteTest, ExecuteAllWithJobsShowsAMagazineThatRunsNow) {
  program.Write("engines/engine.sh", kSlowEngine);
  temp.Write("library/slow.txt", "art/c.txt\n");
  EXPECT_TRUE(ExecuteAll(3));
  const Texts& calls = host.progress.calls;
  Texts ended;
  for (const std::string& call : calls) {
    if (call.rfind("Ended ", 0) == 0) ended.push_back(NamedIn(call));
    if (call.rfind("Step ", 0) == 0 && ended.size() < 3) {
      EXPECT_EQ(std::find(ended.begin(), ended.end(), NamedIn(call)), ended.end()) << call;
    }
    if (call.rfind("Position ", 0) == 0) {
      EXPECT_EQ(call, "Position " + std::to_string(ended.size()));
    }
  }
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Step 2/3 c.pmg"), calls.end());
  EXPECT_EQ(Texts(calls.end() - 4, calls.end()),
            (Texts{"Ended c.pmg built logged", "Step 3/3 c.pmg", "Position 3", "Finish"}));
}

// Each engine holds the lock of its own page, and no other, in every kind of run, so that the
// lock lasts as long as the engine does, also past this program's end.
TEST_F(ExecuteTest, EachEngineHoldsTheLockOfItsOwnPage) {
  TempUserFolders user;
  program.Write("engines/engine.sh",
                "for fd in /proc/$$/fd/*; do readlink \"$fd\"; done | grep '[.]lock$' "
                "> \"held_$(basename \"$5\")\"\nexit 0\n");
  auto lockOf = [&](int i) {
    const std::string page =
        platform::NativePath(host.Library.Dir + host.Library.GetMagazine(i)->DestinationPath());
    return std::filesystem::weakly_canonical(
               platform::ProgramStateFolder() + "locks/" +
               DigestText(std::filesystem::weakly_canonical(page).string()) + ".lock")
        .string();
  };
  BuildState state(platform::NativePath(host.Library.Dir + host.Library.FileName));
  const struct {
    const char* name;
    std::function<void()> run;
    std::vector<int> built;
  } cases[] = {
      {"one magazine", [&] { ExecuteOne(host.Library.GetMagazine(0), state); }, {0}},
      {"one after another", [&] { ExecuteAll(1); }, {0, 1, 2}},
      {"side by side", [&] { ExecuteAll(3); }, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* page : {"a", "b", "c"})
      std::filesystem::remove(temp.Path() + "library/held_" + page + ".html");
    c.run();
    for (int i : c.built) {
      const std::string page = host.Library.GetMagazine(i)->DestinationPath();
      EXPECT_EQ(temp.Read("library/held_" + page.substr(page.rfind('\\') + 1)), lockOf(i) + "\n");
    }
  }
}

// Two names of one page file (hard links) are one page: a run of every magazine never builds
// them at once, and a run of one waits while the page is built under its other name.
TEST_F(ExecuteTest, TwoNamesOfOnePageFileTakeTurns) {
  TempUserFolders user;
  program.Write("engines/engine.sh",
                "mark=building.$(stat -c %i \"$5\")\n"
                "mkdir \"$mark\" 2>/dev/null || echo \"$5\" >> overlaps.txt\n"
                "printf '%s\\n' \"$4\" >> started.txt\nsleep 0.3\nrmdir \"$mark\"\n");
  const std::string page = temp.Write("library/office/a.html", "");
  std::filesystem::create_hard_link(page, temp.Path() + "library/office/e.html");
  host.Library.DeleteMagazine(2);
  host.Library.DeleteMagazine(1);
  host.Library.InsertMagazine(
      1, host.Library.FindMagazine(
             temp.Write("library/mag/e.pmg", "File.Article=e.txt\r\nFile.Destination=e.html\r\n")));
  EXPECT_TRUE(ExecuteAll(3));
  EXPECT_FALSE(platform::FileExists(temp.Path() + "library/overlaps.txt"))
      << temp.Read("library/overlaps.txt");
  Texts started = Lines(temp.Read("library/started.txt"));
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, (Texts{"art/a.txt", "art/e.txt"}));

  std::filesystem::remove(temp.Path() + "library/started.txt");
  std::unique_ptr<platform::FileLock> held;
  ASSERT_TRUE(LockPage(platform::NativePath(temp.Path() + "library/office/e.html"), held));
  ASSERT_TRUE(held);
  bool ranWhileHeld = true;
  QTimer::singleShot(300, [&] {
    ranWhileHeld = std::filesystem::exists(temp.Path() + "library/started.txt");
    held.reset();
  });
  BuildState state(platform::NativePath(host.Library.Dir + host.Library.FileName));
  EXPECT_TRUE(ExecuteOne(host.Library.GetMagazine(0), state));
  EXPECT_FALSE(ranWhileHeld);
}

// Where no lock file can be made (the state folder is a file), the pages are built without
// their locks, and each run says so once, not once per page.
TEST_F(ExecuteTest, PagesBuiltWithoutTheirLocksAreToldOfOncePerRun) {
  TempUserFolders user;
  setenv("XDG_STATE_HOME", temp.Write("not-a-folder", "").c_str(), 1);
  BuildState state(platform::NativePath(host.Library.Dir + host.Library.FileName));
  const struct {
    const char* name;
    std::function<void()> run;
    Texts runs;
  } cases[] = {
      {"one magazine", [&] { ExecuteOne(host.Library.GetMagazine(0), state); }, {kRunA}},
      {"one after another", [&] { ExecuteAll(1); }, {kRunA, kRunB, kRunC}},
      {"side by side", [&] { ExecuteAll(3); }, {kRunA, kRunB, kRunC}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.shown.clear();
    std::filesystem::remove(temp.Path() + "library/runs.txt");
    c.run();
    Texts runs = Runs();
    std::sort(runs.begin(), runs.end());
    Texts expected = c.runs;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(runs, expected);
    const Texts messages = ui.Messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& text) { return text.rfind("nolock[", 0) == 0; }),
              1)
        << ::testing::PrintToString(messages);
  }
}
