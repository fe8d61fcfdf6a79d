#include "external/RunScheduler.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "external/RunLog.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/UiService.h"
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

}  // namespace

struct RunScheduler::Slot {
  Entry entry;
  std::string builtFile;  // side by side: what `destination` resolves to; empty: runs alone
  std::unique_ptr<EngineStart> started;
  bool reported = false;
};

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
    Slot slot{std::move(entry), {}, nullptr, false};
    // Only runs side by side need to know which file each builds.
    if (jobs > 1 && slot.entry.job) slot.builtFile = BuiltFile(slot.entry.destination);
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
    ShowStep(i + 1, slot.entry.name);
    if (Report(slot, slot.entry.build) == EngineResult::Stopped) return false;
  }
  return Close(false);
}

bool RunScheduler::RunSideBySide(std::vector<Slot>& slots, int jobs) {
  if (Executer == nullptr) throw platform::EError("The engine runner has not been created");
  auto mayStart = [&](int index) {
    const Slot& slot = slots[static_cast<std::size_t>(index)];
    if (slot.started || slot.builtFile.empty()) return false;
    for (int earlier = 0; earlier < index; ++earlier) {
      const Slot& other = slots[static_cast<std::size_t>(earlier)];
      if (!other.reported && other.builtFile == slot.builtFile &&
          (!other.started || !other.started->Done()))
        return false;
    }
    return true;
  };
  bool stopped = false;
  ShowStep(0, slots.front().entry.name);
  for (int next = 0; next < count_;) {
    std::vector<platform::RunningProcess*> running;
    for (const Slot& slot : slots)
      if (slot.started && slot.started->process && !slot.started->Done())
        running.push_back(slot.started->process.get());
    for (int i = next;
         i < count_ && !platform::StopRequested() && static_cast<int>(running.size()) < jobs; ++i) {
      if (!mayStart(i)) continue;
      Slot& slot = slots[static_cast<std::size_t>(i)];
      slot.started = Executer->Start(slot.entry.job());
      if (slot.started->process) running.push_back(slot.started->process.get());
    }
    Slot& head = slots[static_cast<std::size_t>(next)];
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
      head.reported = true;
      ++next;
      ShowStep(next, head.entry.name);
      continue;
    }
    platform::WaitForAny(running);
  }
  return Close(stopped) && !stopped;
}

EngineResult RunScheduler::Report(Slot& slot, const std::function<EngineResult()>& run) {
  const std::size_t logged = EngineRunLog().Runs().size();
  const EngineResult result = run();
  progress_.MagazineEnded(
      slot.entry.name, slot.entry.file, result,
      EngineRunLog().Runs().size() > logged ? &EngineRunLog().Runs().front() : nullptr);
  if (result == EngineResult::Built) ++built_;
  if (result == EngineResult::Failed) failed_ += (failed_.empty() ? "" : ", ") + slot.entry.name;
  return result;
}

void RunScheduler::ShowStep(int number, const std::string& name) {
  progress_.ShowStep(MessageText(
      "main_lib_progress", {static_cast<long long>(number), static_cast<long long>(count_), name}));
  progress_.SetPosition(number);
}

bool RunScheduler::Close(bool stopped) const {
  if (built_ == count_) return true;
  if (!stopped)
    platform::Ui().ShowMessage(
        MessageText("main_lib_summary",
                    {static_cast<long long>(built_), static_cast<long long>(count_), failed_}));
  return false;
}
