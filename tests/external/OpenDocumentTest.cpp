#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "ScriptedUi.h"
#include "SettingsFolder.h"
#include "WaitUntil.h"
#include "external/UExecuter.h"
#include "platform/Shell.h"

namespace {

// Puts a recording stand-in for xdg-open first in PATH.
class OpenDocumentTest : public testing::Test {
 protected:
  // PATH is copied before the body changes it. The destructor restores that copy while the
  // temporary program folder still exists, because members are destroyed after the destructor
  // body.
  OpenDocumentTest() : savedPath(getenv("PATH")) {
    program.Install("xdg-open", "bin/xdg-open");
    SetOpenerExitCode(0);
    UsePath(program.Dir() + "bin:" + savedPath);
  }
  ~OpenDocumentTest() override { UsePath(savedPath); }

  static void UsePath(const std::string& path) { setenv("PATH", path.c_str(), 1); }
  void SetOpenerExitCode(int code) const { program.Write("bin/exit_code", std::to_string(code)); }
  std::string Opened() const { return ReadBytes(program.Dir() + "bin/opened.txt"); }

  // Hands the target over and waits for the outcome reported later.
  int OpenAndWait(const std::string& target) {
    std::optional<int> later;
    int atOnce = platform::OpenWithDefaultHandler(target, [&](int result) { later = result; });
    // A failure returned at once is the final result, so there is no callback to wait for. The -1
    // below means that no outcome came within the wait.
    if (!platform::ShellSucceeded(atOnce)) return atOnce;
    if (!WaitUntil([&] { return later.has_value(); })) return -1;
    return *later;
  }

  std::string savedPath;
  SettingsFolder program;
  ScriptedUi ui;
  TExecuter executer;
};

// The backslash in the first target arrives as a slash, and the space in the path does not split
// it. A folder keeps its closing slash.
TEST_F(OpenDocumentTest, FilesAndFoldersAreHandedOverAsOneAbsoluteNativePath) {
  program.Write("help docs/manual page.html", "");
  EXPECT_EQ(OpenAndWait(program.Dir() + "help docs\\manual page.html"), platform::kShellSucceeded);
  EXPECT_EQ(Opened(), program.Dir() + "help docs/manual page.html\n");
  EXPECT_EQ(OpenAndWait(program.Dir()), platform::kShellSucceeded);
  EXPECT_EQ(Opened(), program.Dir() + "\n");
}

// An address is not treated as a path: the space and the quotes arrive unchanged, and so does a
// bare "mailto:" with nothing behind it.
TEST_F(OpenDocumentTest, AddressesAreHandedOverAsWritten) {
  for (const std::string address :
       {"mailto:someone@example.org", "https://example.org/a b?c=\"d\"", "mailto:"}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(OpenAndWait(address), platform::kShellSucceeded);
    EXPECT_EQ(Opened(), address + "\n");
  }
}

// An empty target counts as a missing file, and so does "C:\help\manual.html", whose drive letter
// must not be read as the scheme of an address.
TEST_F(OpenDocumentTest, MissingTargetFailsAtOnceWithFileNotFound) {
  for (const std::string& target :
       {program.Dir() + "missing.html", std::string(), std::string("C:\\help\\manual.html")}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(OpenAndWait(target), platform::kShellFileNotFound);
  }
  // With no record written, the failure was found before the opener was started.
  EXPECT_FALSE(std::filesystem::exists(program.Dir() + "bin/opened.txt"));
}

TEST_F(OpenDocumentTest, OpenerFailuresMapToTheShellsCodes) {
  struct Case {
    int exitCode;
    int result;
  };
  // Exit codes 1 and 3 both become kShellNoAssociation, while 2 and 4 each have a result of their
  // own.
  for (Case c : {Case{2, platform::kShellFileNotFound}, Case{3, platform::kShellNoAssociation},
                 Case{1, platform::kShellNoAssociation}, Case{4, platform::kShellOpenerFailed}}) {
    SCOPED_TRACE(c.exitCode);
    SetOpenerExitCode(c.exitCode);
    EXPECT_EQ(OpenAndWait("https://example.org/"), c.result);
  }
}

TEST_F(OpenDocumentTest, MissingOpenerIsNoAssociation) {
  // This folder is not created, so the search for xdg-open finds nothing. The fixture's destructor
  // puts PATH back.
  UsePath(program.Dir() + "empty");
  EXPECT_EQ(OpenAndWait("https://example.org/"), platform::kShellNoAssociation);
}

TEST_F(OpenDocumentTest, ExecuterReportsFailuresAtOnceAndLater) {
  // Each failure names what was to be opened, and why.
  executer.OpenDocument(program.Dir() + "missing.html");
  EXPECT_EQ(ui.Messages(),
            std::vector<std::string>{"filenotfound[" + program.Dir() + "missing.html]"});

  // xdg-open's "no program" and "the program failed" are told apart.
  for (const auto& [exitCode, message] :
       {std::pair{3, "noopener[mailto:someone@example.org]"},
        std::pair{4, "openerfailed[mailto:someone@example.org]"}}) {
    SCOPED_TRACE(exitCode);
    ui.shown.clear();
    SetOpenerExitCode(exitCode);
    executer.OpenDocument("mailto:someone@example.org");
    // The opener's exit code is not known when OpenDocument returns, so its message may appear
    // only during the wait that follows.
    EXPECT_TRUE(ui.shown.empty()) << "the window must not wait for the handler";
    EXPECT_TRUE(WaitUntil([&] { return !ui.shown.empty(); }));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{message});
  }
}

}  // namespace
