#include "documents/ULibraryReader.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include "documents/CheckedSave.h"
#include "documents/DocumentHost.h"
#include "documents/ProgressView.h"
#include "documents/ResolveStep.h"
#include "documents/SettingKeys.h"
#include "documents/UMagazineReader.h"
#include "external/RunLog.h"
#include "external/UExecuter.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

using namespace setting_keys;

namespace {

const char* const kName = "Name";
const char* const kDescription = "Description";
const char* const kDirMagazine = "Dir.Magazine";
const char* const kDirSkelton = "Dir.Skelton";
const char* const kLocation = "Location";
const char* const kFileMagazine = "File.Magazine";

}  // namespace

TLibraryReader::TLibraryReader() = default;
TLibraryReader::~TLibraryReader() = default;

void TLibraryReader::LoadFromFile(const std::string& path) {
  Dir = platform::ExtractFileDir(path);
  FileName = platform::ExtractFileName(path);
  Tree.Clear();
  partlyRead_.clear();
  try {
    Tree.LoadFromFile(path, &stamp_);
  } catch (...) {
    // A library read only in part must never be saved over the file it came from.
    FileName.clear();
    partlyRead_ = path;
    throw;
  }
}

void TLibraryReader::Save() {
  // Every change would look saved and be lost: say so instead.
  if (!partlyRead_.empty())
    throw platform::EError(MessageText("lib_error_partlyread", {platform::ShownPath(partlyRead_)}));
  if (FileName.empty()) return;
  const std::string path = Dir + FileName;
  if (SaveChecked(path, stamp_, [&] { return Tree.SaveToFile(path); })) return;
  LoadFromFile(path);
  if (HasDocumentHost() && &Host().OpenLibrary() == this) Host().LibraryReloaded();
}

std::string TLibraryReader::GetName() { return Tree.ReadValue(kName); }
void TLibraryReader::SetName(const std::string& value) { Tree.WriteValue(kName, value); }
std::string TLibraryReader::GetDescription() { return Tree.ReadValue(kDescription); }
void TLibraryReader::SetDescription(const std::string& value) {
  Tree.WriteValue(kDescription, value);
}
std::string TLibraryReader::GetDirMagazine() { return Tree.ReadValue(kDirMagazine); }
void TLibraryReader::SetDirMagazine(const std::string& value) {
  Tree.WriteValue(kDirMagazine, value);
}
std::string TLibraryReader::GetDirSkelton() { return Tree.ReadValue(kDirSkelton); }
void TLibraryReader::SetDirSkelton(const std::string& value) {
  Tree.WriteValue(kDirSkelton, value);
}
std::string TLibraryReader::GetDefaultDictionary() { return Tree.ReadValue(kDefaultDictionary); }
void TLibraryReader::SetDefaultDictionary(const std::string& value) {
  Tree.WriteValue(kDefaultDictionary, value);
}
std::string TLibraryReader::GetDefaultCover() { return Tree.ReadValue(kDefaultCover); }
void TLibraryReader::SetDefaultCover(const std::string& value) {
  Tree.WriteValue(kDefaultCover, value);
}
std::string TLibraryReader::GetDefaultPage() { return Tree.ReadValue(kDefaultPage); }
void TLibraryReader::SetDefaultPage(const std::string& value) {
  Tree.WriteValue(kDefaultPage, value);
}
std::string TLibraryReader::GetDefaultArticleDir() { return Tree.ReadValue(kDefaultArticleDir); }
void TLibraryReader::SetDefaultArticleDir(const std::string& value) {
  Tree.WriteValue(kDefaultArticleDir, value);
}
std::string TLibraryReader::GetDefaultDestinationDir() {
  return Tree.ReadValue(kDefaultDestinationDir);
}
void TLibraryReader::SetDefaultDestinationDir(const std::string& value) {
  Tree.WriteValue(kDefaultDestinationDir, value);
}
std::string TLibraryReader::GetDefaultLayoutCSS() { return Tree.ReadValue(kDefaultLayoutCss); }
void TLibraryReader::SetDefaultLayoutCSS(const std::string& value) {
  Tree.WriteValue(kDefaultLayoutCss, value);
}
std::string TLibraryReader::GetDefaultDesignCSS() { return Tree.ReadValue(kDefaultDesignCss); }
void TLibraryReader::SetDefaultDesignCSS(const std::string& value) {
  Tree.WriteValue(kDefaultDesignCss, value);
}

// ---------------------------------------------------------------------------------------------
// Locations

void TLibraryReader::FillLocations(platform::TStrings& list) {
  LocationList = &list;
  list.Clear();
  list.Add(TLocationReader::DefaultLocationName());
  const TreeNodeList& values = Tree.GetValues(kLocation);
  for (int i = 0; i < values.Count(); ++i) list.Add(values[i].Name());
}

void TLibraryReader::AddLocation(const std::string& name) {
  Tree.GetValues(kLocation).Add(name);
  if (LocationList != nullptr) LocationList->Add(name);
}

TLocationReader& TLibraryReader::GetLocation(const std::string& name) {
  LocationReader.Select(name);
  return LocationReader;
}

void TLibraryReader::RenameLocation(const std::string& newName, const std::string& oldName) {
  TreeNodeList& values = Tree.GetValues(kLocation);
  int index = values.IndexOf(oldName);
  if (index < 0) throw platform::EListError(index);
  values.Rename(index, newName);
  if (LocationList != nullptr) {
    int entry = LocationList->IndexOf(oldName);
    if (entry >= 0) LocationList->Put(entry, newName);
  }
}

// ---------------------------------------------------------------------------------------------
// The magazine list

platform::TStrings& TLibraryReader::CheckedMagazineList(long long index) const {
  if (MagazineList == nullptr) throw platform::EListError(index);
  return *MagazineList;
}

void TLibraryReader::LoadMagazines(platform::TStrings& list) {
  MagazineList = &list;
  list.Clear();
  // The file names first: loading a document does not touch the library's tree, but the names
  // are copied so that nothing depends on it.
  const TreeNodeList& values = Tree.GetValues(kFileMagazine);
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(values.Count()));
  for (int i = 0; i < values.Count(); ++i) names.push_back(values[i].Name());
  // Entry i stays magazine i: a file that cannot be read is listed, marked, and reported with
  // the others in one message.
  std::string unreadable;
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto magazine = std::make_shared<TMagazineReader>();
    try {
      magazine->LoadFromFile(Dir + GetDirMagazine() + names[i]);
    } catch (const std::exception&) {
      if (!unreadable.empty()) unreadable += "\r\n";
      unreadable += magazine->ReadError();
    }
    list.InsertObject(static_cast<int>(i), magazine->GetDisplayName(), magazine);
  }
  if (!unreadable.empty())
    platform::Ui().ShowMessage(MessageText("lib_error_unreadable", {unreadable}));
}

std::shared_ptr<TMagazineReader> TLibraryReader::GetMagazine(int index) const {
  const platform::TStrings& list = CheckedMagazineList(index);
  return std::dynamic_pointer_cast<TMagazineReader>(list.Object(index));
}

void TLibraryReader::RenameMagazine(const std::string& newName, const std::string& oldName) {
  if (MagazineList == nullptr) return;
  int index = MagazineList->IndexOf(oldName);
  if (index >= 0) MagazineList->Put(index, newName);
}

void TLibraryReader::RenameEntriesOf(const TMagazineReader& magazine, const std::string& newName) {
  if (MagazineList == nullptr) return;
  for (int i = 0; i < MagazineList->Count(); ++i)
    if (MagazineList->Object(i).get() == &magazine) MagazineList->Put(i, newName);
}

std::shared_ptr<TMagazineReader> TLibraryReader::FindMagazine(const std::string& path) const {
  std::shared_ptr<TMagazineReader> found;
  if (MagazineList != nullptr) {
    for (int i = 0; i < MagazineList->Count(); ++i) {
      auto magazine = std::dynamic_pointer_cast<TMagazineReader>(MagazineList->Object(i));
      if (!magazine) continue;
      const std::string& dir = magazine->Dir;
      const std::string& name = magazine->FileName;
      if (path.size() == dir.size() + name.size() && path.compare(0, dir.size(), dir) == 0 &&
          path.compare(dir.size(), name.size(), name) == 0)
        found = magazine;  // the last match wins
    }
  }
  if (found) return found;
  auto magazine = std::make_shared<TMagazineReader>();
  magazine->LoadFromFile(path);
  return magazine;
}

std::string TLibraryReader::StoredMagazineName(const TMagazineReader& magazine) {
  // Relative to the magazine folder, so that a magazine in a subfolder is found there again.
  const std::string folder = Dir + GetDirMagazine();
  const std::string path = magazine.Dir + magazine.FileName;
  if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0)
    return path.substr(folder.size());
  return magazine.FileName;
}

void TLibraryReader::SaveOrUndo(const std::function<void()>& undo) {
  // A change that cannot be saved is taken back, so that the list never shows an order that
  // the file does not hold.
  try {
    Save();
  } catch (...) {
    undo();
    throw;
  }
}

void TLibraryReader::InsertMagazine(int index, std::shared_ptr<TMagazineReader> magazine) {
  platform::TStrings& list = CheckedMagazineList(index);
  TreeNodeList& values = Tree.GetValues(kFileMagazine);
  if (index < 0 || index > list.Count() || index > values.Count())
    throw platform::EListError(index);
  if (!magazine) throw platform::EError("No magazine document to insert");
  std::string displayName = magazine->GetDisplayName();
  values.Insert(index, StoredMagazineName(*magazine));
  try {
    list.InsertObject(index, displayName, magazine);
  } catch (...) {
    values.Delete(index);  // keep the two lists in step
    throw;
  }
  SaveOrUndo([&] {
    list.Delete(index);
    Tree.GetValues(kFileMagazine).Delete(index);
  });
}

void TLibraryReader::MoveMagazine(int from, int to) {
  platform::TStrings& list = CheckedMagazineList(from);
  TreeNodeList& values = Tree.GetValues(kFileMagazine);
  const int count = list.Count();
  for (int index : {from, to})
    if (index < 0 || index >= count || index >= values.Count()) throw platform::EListError(index);
  list.Move(from, to);
  values.Move(from, to);
  SaveOrUndo([&] {
    list.Move(to, from);
    Tree.GetValues(kFileMagazine).Move(to, from);
  });
}

void TLibraryReader::DeleteMagazine(int index) {
  platform::TStrings& list = CheckedMagazineList(index);
  TreeNodeList& values = Tree.GetValues(kFileMagazine);
  if (index < 0 || index >= list.Count() || index >= values.Count())
    throw platform::EListError(index);
  const std::string text = list.Get(index);
  const platform::TObjectRef object = list.Object(index);
  const std::string stored = values[index].Name();
  list.Delete(index);
  values.Delete(index);
  SaveOrUndo([&] {
    list.InsertObject(index, text, object);
    Tree.GetValues(kFileMagazine).Insert(index, stored);
  });
}

// ---------------------------------------------------------------------------------------------
// The library level of the inheritance: the end of the chain.

void TLibraryReader::Resolve(InheritedSetting setting, std::string& folder, std::string& file,
                             TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  ResolveLevel(setting, slLibrary, {folder, file, folderLevel, fileLevel},
               [this](const char* key) { return Tree.ReadValue(key); });
}

void TLibraryReader::ResolveDictionary(std::string& folder, std::string& file,
                                       TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  Resolve(InheritedSetting::Dictionary, folder, file, folderLevel, fileLevel);
}
void TLibraryReader::ResolveCover(std::string& folder, std::string& file,
                                  TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  Resolve(InheritedSetting::Cover, folder, file, folderLevel, fileLevel);
}
void TLibraryReader::ResolvePage(std::string& folder, std::string& file, TSettingLevel& folderLevel,
                                 TSettingLevel& fileLevel) {
  Resolve(InheritedSetting::Page, folder, file, folderLevel, fileLevel);
}
void TLibraryReader::ResolveArticle(std::string& folder, std::string& file,
                                    TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  Resolve(InheritedSetting::Article, folder, file, folderLevel, fileLevel);
}
void TLibraryReader::ResolveDestination(std::string& folder, std::string& file,
                                        TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  Resolve(InheritedSetting::Destination, folder, file, folderLevel, fileLevel);
}
void TLibraryReader::ResolveLayoutCSS(std::string& folder, std::string& file,
                                      TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  Resolve(InheritedSetting::LayoutCSS, folder, file, folderLevel, fileLevel);
}
void TLibraryReader::ResolveDesignCSS(std::string& folder, std::string& file,
                                      TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  Resolve(InheritedSetting::DesignCSS, folder, file, folderLevel, fileLevel);
}

// ---------------------------------------------------------------------------------------------
// The engine run of every magazine.

namespace {

// The file that a native destination path builds, through every symbolic link on its way, so
// that a folder and a link to it name one destination. The part that is not there yet counts as
// spelled; a path whose folders cannot be looked at, too.
std::string BuiltFile(const std::string& destination) {
  std::error_code error;
  std::filesystem::path real = std::filesystem::weakly_canonical(destination, error);
  return error ? std::filesystem::path(destination).lexically_normal().string() : real.string();
}

// A magazine of a run of every magazine: its document, what names it, and the file it builds as
// the file system names it.
struct RunEntry {
  TMagazineReader* magazine = nullptr;
  std::string name;
  std::string file;
  std::string destination;
  std::unique_ptr<EngineStart> started;
  bool reported = false;
};

// The ended run of an entry, reported: its message, the progress view; it counts as built or
// failed.
class RunTally {
 public:
  RunTally(ProgressView& progress, int count) : progress_(progress), count_(count) {}

  // Builds or finishes the entry and reports it.
  EngineResult Report(int index, RunEntry& entry, const std::function<EngineResult()>& run) {
    const std::size_t logged = EngineRunLog().Runs().size();
    const EngineResult result = run();
    progress_.MagazineEnded(
        entry.name, entry.file, result,
        EngineRunLog().Runs().size() > logged ? &EngineRunLog().Runs().front() : nullptr);
    if (result == EngineResult::Built) ++built_;
    if (result == EngineResult::Failed) failed_ += (failed_.empty() ? "" : ", ") + entry.name;
    progress_.SetPosition(index);
    return result;
  }
  void ShowStep(int number, const std::string& name) {
    progress_.ShowStep(MessageText("main_lib_progress", {static_cast<long long>(number),
                                                         static_cast<long long>(count_), name}));
  }
  // True when every magazine was built; otherwise the summary, unless the run was stopped.
  bool Close(bool stopped) const {
    if (built_ == count_) return true;
    if (!stopped)
      platform::Ui().ShowMessage(
          MessageText("main_lib_summary",
                      {static_cast<long long>(built_), static_cast<long long>(count_), failed_}));
    return false;
  }

 private:
  ProgressView& progress_;
  int count_;
  int built_ = 0;
  std::string failed_;
};

// An entry without a document (which LoadMagazines never makes) counts as a failed run.
EngineResult BuildAlone(RunEntry& entry) {
  return entry.magazine != nullptr ? entry.magazine->Build() : EngineResult::Failed;
}

}  // namespace

bool TLibraryReader::ExecuteAll(int jobs) const {
  // The documents listed now: nothing that happens to the list while the engine runs changes
  // what is run, and no document goes while it runs.
  std::vector<std::shared_ptr<TMagazineReader>> magazines;
  if (MagazineList != nullptr) {
    magazines.reserve(static_cast<std::size_t>(MagazineList->Count()));
    for (int i = 0; i < MagazineList->Count(); ++i)
      magazines.push_back(std::dynamic_pointer_cast<TMagazineReader>(MagazineList->Object(i)));
  }
  if (magazines.empty()) return true;

  ProgressView& progress = Host().Progress();
  // A stop from an earlier run does not reach this one, nor this one's the next.
  platform::ClearStop();
  struct Finisher {
    ProgressView& view;
    ~Finisher() {
      view.Finish();
      platform::ClearStop();
    }
  };
  const int count = static_cast<int>(magazines.size());
  std::vector<RunEntry> entries(magazines.size());
  for (std::size_t i = 0; i < magazines.size(); ++i) {
    RunEntry& entry = entries[i];
    entry.magazine = magazines[i].get();
    if (entry.magazine == nullptr) continue;
    entry.name = entry.magazine->GetDisplayName();
    entry.file = entry.magazine->FileName;
    // Only runs side by side need to know which file each builds.
    if (jobs > 1 && entry.magazine->Readable())
      entry.destination = BuiltFile(platform::NativePath(Dir + entry.magazine->DestinationPath()));
  }
  progress.Start(0, count - 1);
  Finisher finisher{progress};
  progress.SetPosition(0);
  RunTally tally(progress, count);

  if (jobs <= 1) {
    for (int i = 0; i < count; ++i) {
      RunEntry& entry = entries[static_cast<std::size_t>(i)];
      // A stop that came as the last run ended stops the one that would have started.
      if (platform::StopRequested()) {
        platform::Ui().ShowMessage(MessageText("exec_stopped", {entry.name}));
        return false;
      }
      tally.ShowStep(i + 1, entry.name);
      if (tally.Report(i, entry, [&] { return BuildAlone(entry); }) == EngineResult::Stopped)
        return false;
    }
    return tally.Close(false);
  }

  if (Executer == nullptr) throw platform::EError("The engine runner has not been created");
  // Up to `jobs` engines at once, started in list order; a magazine waits for every earlier one
  // that builds the same file. Each is reported in list order once it has ended, so the messages
  // read as those of one run after another.
  auto mayStart = [&](int index) {
    const RunEntry& entry = entries[static_cast<std::size_t>(index)];
    if (entry.started || entry.destination.empty()) return false;
    for (int earlier = 0; earlier < index; ++earlier) {
      const RunEntry& other = entries[static_cast<std::size_t>(earlier)];
      if (!other.reported && other.destination == entry.destination &&
          (!other.started || !other.started->Done()))
        return false;
    }
    return true;
  };
  bool stopped = false;
  tally.ShowStep(0, entries.front().name);
  for (int next = 0; next < count;) {
    std::vector<platform::RunningProcess*> running;
    for (const RunEntry& entry : entries)
      if (entry.started && entry.started->process && !entry.started->Done())
        running.push_back(entry.started->process.get());
    for (int i = next;
         i < count && !platform::StopRequested() && static_cast<int>(running.size()) < jobs; ++i) {
      if (!mayStart(i)) continue;
      RunEntry& entry = entries[static_cast<std::size_t>(i)];
      entry.started = Executer->Start(entry.magazine->Job());
      if (entry.started->process) running.push_back(entry.started->process.get());
    }
    RunEntry& head = entries[static_cast<std::size_t>(next)];
    const bool runsAlone = head.destination.empty();
    if (!runsAlone && !head.started) {
      // Not started before the stop: it never runs.
      if (platform::StopRequested()) {
        stopped = true;
        head.reported = true;
        ++next;
        continue;
      }
    } else if (runsAlone || head.started->Done()) {
      const EngineResult result = tally.Report(next, head, [&] {
        return runsAlone ? BuildAlone(head) : Executer->Finish(*head.started);
      });
      stopped = stopped || result == EngineResult::Stopped;
      head.started.reset();
      head.reported = true;
      ++next;
      tally.ShowStep(next, head.name);
      continue;
    }
    platform::WaitForAny(running);
  }
  return tally.Close(stopped) && !stopped;
}
