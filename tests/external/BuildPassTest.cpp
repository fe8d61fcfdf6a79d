// A build pass over items made by hand: what it records when a run raises or a stop ends the wait
// for a page.
#include "external/BuildPass.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScriptedUi.h"
#include "SettingsFolder.h"
#include "TempDir.h"
#include "TempUserFolders.h"
#include "external/BuildState.h"
#include "external/ProgressView.h"
#include "external/RunScheduler.h"
#include "platform/FileLock.h"
#include "platform/Process.h"

namespace {

class QuietProgress : public ProgressView {
 public:
  void Start(int, int) override {}
  void SetPosition(int) override {}
  void ShowStep(const std::string&) override {}
  void MagazineEnded(int, const std::string&, const std::string&, EngineResult,
                     const EngineRun*) override {}
  void Finish() override {}
};

class BuildPassTest : public testing::Test {
 protected:
  // A magazine of the library that runs alone through `build`, writing a page of its own.
  BuildItem Item(const std::string& name, std::function<EngineResult()> build) {
    BuildItem item;
    item.name = name;
    item.file = name + ".pmg";
    item.path = files.Path() + "mag/" + item.file;
    item.location = "Office";
    item.destination = files.Path() + "out/" + name + ".html";
    item.build = [build = std::move(build)](bool, const platform::FileLock*) { return build(); };
    list.listed.push_back(item.path);
    return item;
  }
  std::optional<BuildState::Last> LastOf(const std::string& name) const {
    return BuildState(library).LastOf(files.Path() + "mag/" + name + ".pmg", "Office");
  }

  TempUserFolders user;
  SettingsFolder settings;
  ScriptedUi ui;
  TempDir files;
  std::string library = files.Write("library.plb", "");
  BuildList list;
};

// What was built before a run raised stays recorded, one after another and side by side.
TEST_F(BuildPassTest, WhatWasBuiltIsKeptWhenARunRaises) {
  for (int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    // A library of its own, whose state holds nothing yet.
    library = files.Write("library" + std::to_string(jobs) + ".plb", "");
    list = {};
    list.items.push_back(Item("a", [] { return EngineResult::Built; }));
    list.items.push_back(Item("b", []() -> EngineResult { throw std::runtime_error("broken"); }));
    list.items.push_back(Item("c", [] { return EngineResult::Built; }));
    BuildState state(library);
    QuietProgress progress;
    EXPECT_THROW(BuildMagazines(list, progress, jobs, &state), std::runtime_error);
    const std::optional<BuildState::Last> a = LastOf("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->result, BuildState::Result::Built);
    EXPECT_FALSE(LastOf("b"));
    EXPECT_FALSE(LastOf("c"));
  }
}

// A stop while another process builds the page ends the run of one magazine unbuilt, saying so,
// and records it as stopped.
TEST_F(BuildPassTest, AStopWhileThePageIsBuiltElsewhereEndsTheRunOfOne) {
  bool built = false;
  list.items.push_back(Item("a", [&built] {
    built = true;
    return EngineResult::Built;
  }));
  std::unique_ptr<platform::FileLock> held;
  ASSERT_TRUE(LockPage(list.items.front().destination, held));
  ASSERT_TRUE(held);
  QTimer::singleShot(200, [] { platform::RequestStop(); });
  BuildState state(library);
  EXPECT_FALSE(BuildMagazine(list, state));
  platform::ClearStop();
  EXPECT_FALSE(built);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, "stopped_one[a]");
  const std::optional<BuildState::Last> last = LastOf("a");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->result, BuildState::Result::Stopped);
}

}  // namespace
