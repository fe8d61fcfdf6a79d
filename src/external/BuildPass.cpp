#include "external/BuildPass.h"

#include <filesystem>
#include <memory>
#include <unordered_set>
#include <utility>

#include "external/BuildState.h"
#include "external/RunScheduler.h"
#include "platform/FileLock.h"
#include "platform/Process.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

namespace {

// One page however a pass spells its path.
std::string PageOf(const std::string& destination) {
  return std::filesystem::path(destination).lexically_normal().string();
}

// Stamps are taken afresh in each pass, and only the listed magazines keep their records.
void BeginPass(BuildState& state, const BuildList& list) {
  state.ForgetStamps();
  state.Listed(list.listed);
}

// The digest of what the item's run would read; empty for one that cannot be read.
std::string InputsOf(BuildState& state, const BuildItem& item) {
  // The file as it was read, whose content gave the job: no second look at it.
  state.KnowIdentity(item.path, item.identity);
  return item.readable ? state.Inputs(item.job, item.inputs) : std::string();
}

}  // namespace

bool BuildMagazine(const BuildList& list, BuildState& state) {
  const BuildItem& item = list.items.front();
  BeginPass(state, list);
  const std::string inputs = InputsOf(state, item);
  // Another process's run of the same page ends first, as in a run of many; a stop from an
  // earlier run does not reach this one.
  platform::ClearStop();
  std::unique_ptr<platform::FileLock> lock;
  EngineResult result = EngineResult::Stopped;
  if (LockPage(item.destination, lock))
    result = item.build(false, lock.get());
  else
    platform::Ui().ShowMessage(MessageText("exec_stopped_one", {item.name}));
  state.Record(item.path, item.location, inputs, result, item.destination);
  state.Save();
  return result == EngineResult::Built;
}

bool BuildMagazines(BuildList list, ProgressView& progress, int jobs, BuildState* state,
                    bool onlyChanged) {
  if (state != nullptr) BeginPass(*state, list);
  // Per item, the digest of its inputs and whether its record tells the page as the pass leaves
  // it (up to date, or its run ended); and the pages that the pass builds: a page that several
  // magazines build ends as the last one leaves it, as after a build of every magazine.
  struct Pass {
    std::string inputs;
    bool settled = false;
  };
  std::vector<Pass> passes(list.items.size());
  std::unordered_set<std::string> written;
  std::size_t upToDate = 0;
  std::vector<RunScheduler::Entry> entries;
  entries.reserve(list.items.size());
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    BuildItem& item = list.items[i];
    RunScheduler::Entry entry;
    entry.name = std::move(item.name);
    entry.file = std::move(item.file);
    entry.build = [build = std::move(item.build)] { return build(true, nullptr); };
    if (item.readable) entry.job = std::move(item.start);
    entry.destination = item.destination;
    if (state != nullptr && !item.path.empty()) {
      Pass& pass = passes[i];
      pass.inputs = InputsOf(*state, item);
      // After an earlier magazine that builds the same page, the page is no longer this one's.
      entry.upToDate = onlyChanged &&
                       (written.empty() || !written.contains(PageOf(item.destination))) &&
                       state->UpToDate(item.path, item.location, pass.inputs, item.destination);
      upToDate += entry.upToDate ? 1 : 0;
      pass.settled = entry.upToDate;
      // What is up to date stays as recorded.
      if (!entry.upToDate) {
        if (!item.destination.empty()) written.insert(PageOf(item.destination));
        entry.ended = [state, &item, &pass](EngineResult result) {
          state->Record(item.path, item.location, pass.inputs, result, item.destination);
          pass.settled = true;
        };
      }
    }
    entries.push_back(std::move(entry));
  }
  if (entries.empty()) return true;
  struct Saver {
    BuildState* state;
    const BuildList& list;
    const std::vector<Pass>& passes;
    const std::unordered_set<std::string>& written;
    // Also when a run raises: what was built stays known. Every settled record of a page written
    // in the pass takes the page as the pass left it; one that a stop kept from running does not.
    ~Saver() {
      if (state == nullptr) return;
      if (!written.empty())
        for (std::size_t i = 0; i < passes.size(); ++i) {
          const BuildItem& item = list.items[i];
          if (passes[i].settled && written.contains(PageOf(item.destination)))
            state->Restamp(item.path, item.location, item.destination);
        }
      state->Save();
    }
  } saver{state, list, passes, written};
  const bool built = RunScheduler(progress).Run(std::move(entries), jobs);
  if (upToDate == list.items.size()) platform::Ui().ShowMessage(MessageText("lib_nothing_changed"));
  return built;
}
