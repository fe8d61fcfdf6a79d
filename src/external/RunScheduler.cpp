#include "external/RunScheduler.h"

#include <sys/stat.h>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_set>
#include <utility>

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

// What tells a built file apart: its path, and while it is there its device and inode, so that
// two names of one file (hard links) count as one too. The path stays a key of its own: a file
// that comes, or is written anew, while another process builds it keeps its path.
std::vector<std::string> FileKeys(const std::string& builtFile) {
  std::vector<std::string> keys{builtFile};
  struct stat st;
  if (::stat(builtFile.c_str(), &st) == 0)  // no path begins so
    keys.push_back("inode " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino));
  return keys;
}

// Told once in a run: the cause is the same for every page.
void TellUnlocked(bool& told, const std::exception& error) {
  if (std::exchange(told, true)) return;
  platform::Ui().ShowMessage(MessageText("exec_warning_nolock", {std::string(error.what())}));
}

// The lock files of a built file's keys, in the user's state folder rather than among the
// pages; none when there is no state folder, and the run goes without, saying so.
std::vector<std::string> LockFiles(const std::vector<std::string>& keys, bool& toldUnlocked) {
  std::vector<std::string> files;
  try {
    const std::string folder = platform::ProgramStateFolder() + "locks/";
    for (const std::string& key : keys) files.push_back(folder + DigestText(key) + ".lock");
  } catch (const std::exception& error) {
    TellUnlocked(toldUnlocked, error);
    files.clear();
  }
  return files;
}

constexpr int kLookAheadPerJob = 64;

const TExecuter& Engines() {
  if (Executer == nullptr) throw platform::EError("The engine runner has not been created");
  return *Executer;
}

// A while for another process to let go of a lock, in which a stop is still seen.
void Pause() {
  QEventLoop loop;
  QTimer::singleShot(50, &loop, &QEventLoop::quit);
  loop.exec();
}

// Takes the locks unless another process holds one. A lock file that cannot be made (a state
// folder that is not writable) does not keep the page from being built: it is given up, and the
// user told that another process may build the page at the same time.
bool TryLock(std::vector<std::string>& lockFiles, std::unique_ptr<platform::FileLock>& lock,
             bool& toldUnlocked) {
  if (lockFiles.empty() || lock) return true;
  try {
    lock = platform::FileLock::TryAll(lockFiles);
  } catch (const std::exception& error) {
    lockFiles.clear();
    TellUnlocked(toldUnlocked, error);
    return true;
  }
  return lock != nullptr;
}

// Waits for the locks, seeing a stop meanwhile: false when the stop came first.
bool WaitForLock(std::vector<std::string>& lockFiles, std::unique_ptr<platform::FileLock>& lock,
                 bool& toldUnlocked) {
  while (!TryLock(lockFiles, lock, toldUnlocked)) {
    if (platform::StopRequested()) return false;
    Pause();
  }
  return true;
}

}  // namespace

struct RunScheduler::Slot {
  Entry entry;
  int index = 0;  // its place in the list, as the progress view is told it
  // The keys of the file that `destination` resolves to (FileKeys); none: runs alone.
  std::vector<std::string> keys;
  std::unique_ptr<EngineStart> started;
  bool reported = false;
  std::vector<std::string> lockFiles;  // none: none to take
  std::unique_ptr<platform::FileLock> lock;

  bool Running() const { return started && started->process && !started->Done(); }
};

bool LockPage(const std::string& destination, std::unique_ptr<platform::FileLock>& lock) {
  bool toldUnlocked = false;
  std::vector<std::string> lockFiles;
  if (!destination.empty()) lockFiles = LockFiles(FileKeys(BuiltFile(destination)), toldUnlocked);
  return WaitForLock(lockFiles, lock, toldUnlocked);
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
  shownStep_.clear();
  toldUnlocked_ = false;
  std::vector<Slot> slots;
  slots.reserve(entries.size());
  for (Entry& entry : entries) {
    Slot slot{std::move(entry), static_cast<int>(slots.size()), {}, nullptr, false, {}, nullptr};
    if (slot.entry.job && !slot.entry.upToDate) {
      slot.keys = FileKeys(BuiltFile(slot.entry.destination));
      slot.lockFiles = LockFiles(slot.keys, toldUnlocked_);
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
    // The engine holds its page's lock with this program.
    const EngineResult result = Report(slot, [&] {
      if (!WaitForLock(slot)) return EngineResult::Stopped;
      return slot.entry.job ? Engines().Build(slot.entry.job(), slot.lock.get())
                            : slot.entry.build();
    });
    slot.lock.reset();
    if (result == EngineResult::Stopped) return false;
  }
  return Close(false);
}

bool RunScheduler::RunSideBySide(std::vector<Slot>& slots, int jobs) {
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
      if (slot.Running()) running.push_back(slot.started->process.get());
    }
    // A slot waits for every earlier one that builds the same file and has not ended.
    std::unordered_set<std::string> waiting;
    auto waits = [&waiting](const Slot& slot) {
      return std::any_of(slot.keys.begin(), slot.keys.end(),
                         [&waiting](const std::string& key) { return waiting.contains(key); });
    };
    const int end = std::min(count_, next + lookAhead);
    for (int i = next;
         i < end && !platform::StopRequested() && static_cast<int>(running.size()) < jobs; ++i) {
      Slot& slot = slots[static_cast<std::size_t>(i)];
      if (!slot.started && !slot.keys.empty() && !waits(slot) &&
          TryLock(slot.lockFiles, slot.lock, toldUnlocked_)) {
        slot.started = Engines().Start(slot.entry.job(), slot.lock.get());
        startedEnd = std::max(startedEnd, i + 1);
        if (slot.started->process) running.push_back(slot.started->process.get());
      }
      if (!slot.started || !slot.started->Done())
        waiting.insert(slot.keys.begin(), slot.keys.end());
    }
    const bool runsAlone = head.keys.empty();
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
          head, [&] { return runsAlone ? head.entry.build() : Engines().Finish(*head.started); });
      stopped = stopped || result == EngineResult::Stopped;
      head.started.reset();
      head.lock.reset();
      head.reported = true;
      ++next;
      ShowStep(next, RunningName(slots, next, startedEnd));
      continue;
    }
    ShowStep(next, RunningName(slots, next, startedEnd));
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
  std::string text = MessageText(
      "main_lib_progress", {static_cast<long long>(number), static_cast<long long>(count_), name});
  if (text == shownStep_) return;
  shownStep_ = std::move(text);
  progress_.ShowStep(shownStep_);
  progress_.SetPosition(number);
}

std::string RunScheduler::RunningName(const std::vector<Slot>& slots, int next, int startedEnd) {
  for (int i = next; i < startedEnd; ++i) {
    const Slot& slot = slots[static_cast<std::size_t>(i)];
    if (slot.Running()) return slot.entry.name;
  }
  return slots[static_cast<std::size_t>(std::min(next, static_cast<int>(slots.size()) - 1))]
      .entry.name;
}

bool RunScheduler::WaitForLock(Slot& slot) {
  if (::WaitForLock(slot.lockFiles, slot.lock, toldUnlocked_)) return true;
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
