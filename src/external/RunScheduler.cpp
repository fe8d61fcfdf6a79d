#include "external/RunScheduler.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_set>

#include "external/BuildState.h"
#include "external/RunLog.h"
#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/Process.h"
#include "platform/UiService.h"
#include "platform/UserFolders.h"
#include "settings/UIniFileReader.h"

namespace {

// The file that a native destination path builds, through every symbolic link on its way, so
// that a folder and a link to it name one destination. The part that is not there yet counts as
// spelled; a path whose folders cannot be looked at, too.
std::string BuiltFile(const std::string& destination) {
  std::error_code error;
  std::filesystem::path real = std::filesystem::weakly_canonical(destination, error);
  return error ? std::filesystem::path(destination).lexically_normal().string() : real.string();
}

// The lock file of a built file, in the user's state folder rather than among the pages; empty
// when there is no state folder, and the run goes without.
std::string LockFile(const std::string& builtFile) {
  try {
    return platform::ProgramStateFolder() + "locks/" + DigestText(builtFile) + ".lock";
  } catch (const std::exception&) {
    return std::string();
  }
}

constexpr int kLookAheadPerJob = 64;

// A while for another process to let go of a lock, in which a stop is still seen.
void Pause() {
  QEventLoop loop;
  QTimer::singleShot(50, &loop, &QEventLoop::quit);
  loop.exec();
}

// Takes the lock unless another process holds it. A lock file that cannot be made (a state
// folder that is not writable) does not keep the page from being built: it is given up.
bool TryLock(std::string& lockFile, std::unique_ptr<platform::FileLock>& lock) {
  if (lockFile.empty() || lock) return true;
  try {
    lock = platform::FileLock::Try(lockFile);
  } catch (const std::exception&) {
    lockFile.clear();
    return true;
  }
  return lock != nullptr;
}

// Waits for the lock, seeing a stop meanwhile: false when the stop came first.
bool WaitForLock(std::string& lockFile, std::unique_ptr<platform::FileLock>& lock) {
  while (!TryLock(lockFile, lock)) {
    if (platform::StopRequested()) return false;
    Pause();
  }
  return true;
}

}  // namespace

struct RunScheduler::Slot {
  Entry entry;
  int index = 0;          // its place in the list, as the progress view is told it
  std::string builtFile;  // what `destination` resolves to; empty: runs alone
  std::unique_ptr<EngineStart> started;
  bool reported = false;
  std::string lockFile;  // empty: none to take
  std::unique_ptr<platform::FileLock> lock;

  bool TryLock() { return ::TryLock(lockFile, lock); }
};

bool LockPage(const std::string& destination, std::unique_ptr<platform::FileLock>& lock) {
  std::string lockFile = destination.empty() ? std::string() : LockFile(BuiltFile(destination));
  return WaitForLock(lockFile, lock);
}

RunScheduler::RunScheduler(ProgressView& progress) : progress_(progress) {}

bool RunScheduler::Run(std::vector<Entry> entries, int jobs) {
  if (entries.empty()) return true;
  // A stop from an earlier run does not reach this one, nor this one's the next.
  platform::ClearStop();
  struct Finisher {
    ProgressView& view;
    ~Finisher() {
      view.Finish();
      platform::ClearStop();
    }
  };
  count_ = static_cast<int>(entries.size());
  built_ = 0;
  failed_.clear();
  std::vector<Slot> slots;
  slots.reserve(entries.size());
  for (Entry& entry : entries) {
    Slot slot{std::move(entry), static_cast<int>(slots.size()), {}, nullptr, false, {}, nullptr};
    if (slot.entry.job && !slot.entry.upToDate) {
      slot.builtFile = BuiltFile(slot.entry.destination);
      slot.lockFile = LockFile(slot.builtFile);
    }
    slots.push_back(std::move(slot));
  }
  // The bar counts as the text does: "2 / 4" is half full.
  progress_.Start(0, count_);
  Finisher finisher{progress_};
  return jobs <= 1 ? RunOneAfterAnother(slots) : RunSideBySide(slots, jobs);
}

bool RunScheduler::RunOneAfterAnother(std::vector<Slot>& slots) {
  for (int i = 0; i < count_; ++i) {
    Slot& slot = slots[static_cast<std::size_t>(i)];
    // A stop that came as the last run ended stops the one that would have started.
    if (platform::StopRequested()) {
      platform::Ui().ShowMessage(MessageText("exec_stopped", {slot.entry.name}));
      return false;
    }
    if (slot.entry.upToDate) {
      Report(slot, [] { return EngineResult::UpToDate; });
      continue;
    }
    ShowStep(i + 1, slot.entry.name);
    const EngineResult result = Report(
        slot, [&] { return WaitForLock(slot) ? slot.entry.build() : EngineResult::Stopped; });
    slot.lock.reset();
    if (result == EngineResult::Stopped) return false;
  }
  return Close(false);
}

bool RunScheduler::RunSideBySide(std::vector<Slot>& slots, int jobs) {
  if (Executer == nullptr) throw platform::EError("The engine runner has not been created");
  // Starts are looked for this far past the magazine reported next, so that a pass costs the
  // same however long the list; what lies beyond waits for its turn.
  const int lookAhead = kLookAheadPerJob * jobs;
  bool stopped = false;
  int startedEnd = 0;  // one past the last slot started
  ShowStep(0, slots.front().entry.name);
  for (int next = 0; next < count_;) {
    Slot& head = slots[static_cast<std::size_t>(next)];
    if (head.entry.upToDate) {
      Report(head, [] { return EngineResult::UpToDate; });
      head.reported = true;
      ++next;
      continue;
    }
    // Every slot from `next` on is unreported; those before it are done with.
    std::vector<platform::RunningProcess*> running;
    for (int i = next; i < startedEnd; ++i) {
      const Slot& slot = slots[static_cast<std::size_t>(i)];
      if (slot.started && slot.started->process && !slot.started->Done())
        running.push_back(slot.started->process.get());
    }
    // A slot waits for every earlier one that builds the same file and has not ended.
    std::unordered_set<std::string> waiting;
    const int end = std::min(count_, next + lookAhead);
    for (int i = next;
         i < end && !platform::StopRequested() && static_cast<int>(running.size()) < jobs; ++i) {
      Slot& slot = slots[static_cast<std::size_t>(i)];
      if (!slot.started && !slot.builtFile.empty() && !waiting.contains(slot.builtFile) &&
          slot.TryLock()) {
        slot.started = Executer->Start(slot.entry.job());
        startedEnd = std::max(startedEnd, i + 1);
        if (slot.started->process) running.push_back(slot.started->process.get());
      }
      if (!slot.builtFile.empty() && (!slot.started || !slot.started->Done()))
        waiting.insert(slot.builtFile);
    }
    const bool runsAlone = head.builtFile.empty();
    if (!runsAlone && !head.started) {
      // Not started before the stop: it never runs.
      if (platform::StopRequested()) {
        stopped = true;
        head.reported = true;
        ++next;
        continue;
      }
    } else if (runsAlone || head.started->Done()) {
      const EngineResult result = Report(
          head, [&] { return runsAlone ? head.entry.build() : Executer->Finish(*head.started); });
      stopped = stopped || result == EngineResult::Stopped;
      head.started.reset();
      head.lock.reset();
      head.reported = true;
      ++next;
      ShowStep(next, head.entry.name);
      continue;
    }
    if (running.empty())
      Pause();  // the head waits for another process's lock
    else
      platform::WaitForAny(running);
  }
  return Close(stopped) && !stopped;
}

EngineResult RunScheduler::Report(Slot& slot, const std::function<EngineResult()>& run) {
  const std::size_t logged = EngineRunLog().Runs().size();
  const EngineResult result = run();
  if (slot.entry.ended) slot.entry.ended(result);
  progress_.MagazineEnded(
      slot.index, slot.entry.name, slot.entry.file, result,
      EngineRunLog().Runs().size() > logged ? &EngineRunLog().Runs().front() : nullptr);
  if (result == EngineResult::Built || result == EngineResult::UpToDate) ++built_;
  if (result == EngineResult::Failed) failed_ += (failed_.empty() ? "" : ", ") + slot.entry.name;
  return result;
}

void RunScheduler::ShowStep(int number, const std::string& name) {
  progress_.ShowStep(MessageText(
      "main_lib_progress", {static_cast<long long>(number), static_cast<long long>(count_), name}));
  progress_.SetPosition(number);
}

bool RunScheduler::WaitForLock(Slot& slot) {
  if (::WaitForLock(slot.lockFile, slot.lock)) return true;
  platform::Ui().ShowMessage(MessageText("exec_stopped", {slot.entry.name}));
  return false;
}

bool RunScheduler::Close(bool stopped) const {
  if (built_ == count_) return true;
  if (!stopped)
    platform::Ui().ShowMessage(
        MessageText("main_lib_summary",
                    {static_cast<long long>(built_), static_cast<long long>(count_), failed_}));
  return false;
}
