#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "external/ProgressView.h"
#include "external/UExecuter.h"

namespace platform {
class FileLock;
}

// The lock that a run of every magazine takes for each page (below), for a run of one magazine
// with the native path of its page: waits while another process builds the page, under any of
// its names, seeing a stop meanwhile. False when the stop came first. Without a state folder, or
// with one where no lock file can be made, there is no lock to take, and the user is told.
bool LockPage(const std::string& destination, std::unique_ptr<platform::FileLock>& lock);

// A run of every magazine: the engine runs one after another, or up to `jobs` at once, started
// in list order; a magazine waits for every earlier one that builds the same file, and for the
// lock of its destination, which other processes building it hold while they run. The engine
// holds the lock too, so that it stays while the engine lives, also past this program's end. Each
// ended run is reported in list order, so that the messages, the progress view and the result read
// as those of one run after another. A stop ends the run: what has not started never does.
class RunScheduler {
 public:
  // One magazine of the run.
  struct Entry {
    std::string name;  // as the progress and the messages name it
    std::string file;  // the magazine's file name
    // Runs the magazine's engine to its end and reports it, as a run of one magazine does.
    std::function<EngineResult()> build;
    // Side by side only: the engine's job, and the native path of the file it builds. A
    // magazine without a job (one that cannot be built) runs alone through `build`.
    std::function<EngineJob()> job;
    std::string destination;
    // Reported as up to date in its turn, and never run.
    bool upToDate = false;
    // Told the result once the run is reported; may be empty.
    std::function<void(EngineResult)> ended;
  };

  explicit RunScheduler(ProgressView& progress);

  // True when every magazine was built; otherwise the summary has been shown, unless the run
  // was stopped. Nothing to run is true without showing the progress.
  bool Run(std::vector<Entry> entries, int jobs);

 private:
  struct Slot;
  bool RunOneAfterAnother(std::vector<Slot>& slots);
  bool RunSideBySide(std::vector<Slot>& slots, int jobs);
  EngineResult Report(Slot& slot, const std::function<EngineResult()>& run);
  // Takes the slot's destination lock while no stop is asked for; false when it stopped.
  bool WaitForLock(Slot& slot);
  // The text "number / count  name" and the bar at number of count, unless they show already.
  void ShowStep(int number, const std::string& name);
  // With runs side by side, the magazine to name beside the count of those reported: the first
  // that runs now; else the one reported next, which waits; else the last.
  static std::string RunningName(const std::vector<Slot>& slots, int next, int startedEnd);
  bool Close(bool stopped) const;

  ProgressView& progress_;
  int count_ = 0;
  int built_ = 0;
  std::string failed_;
  std::string shownStep_;
  // Whether the run has told that it builds pages without their locks.
  bool toldUnlocked_ = false;
};
