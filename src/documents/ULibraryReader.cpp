/*
 * Holds a library document as a settings tree and writes it back to the file it was read from.
 * FillLocations and LoadMagazines attach lists owned by the caller, and later edits change tree
 * and list together; entry i of the magazine list must stay paired with the i-th magazine name in
 * the tree. Magazine edits and the deletion of a location save at once and are undone when the
 * save throws, while the plain setters, AddLocation and RenameLocation wait for Save. The library
 * is also the last level that settings resolve through, and ToBuild turns the attached magazines
 * into build items.
 */
#include "documents/ULibraryReader.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "documents/CheckedSave.h"
#include "documents/DocumentHost.h"
#include "documents/ResolveStep.h"
#include "documents/SettingKeys.h"
#include "documents/UMagazineReader.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

using namespace setting_keys;

namespace {

const char* const kName = "Name";
const char* const kDescription = "Description";
const char* const kDirMagazine = "Dir.Magazine";
// The spelling is the key as it stands in library files; with another one, values already stored
// would no longer be found.
const char* const kDirSkelton = "Dir.Skelton";
// Each value under this key is one location: the node's name is the location's name.
const char* const kLocation = "Location";
// The values under this key are magazine files in list order, named relative to Dir plus the
// magazine folder.
const char* const kFileMagazine = "File.Magazine";

}  // namespace

TLibraryReader::TLibraryReader() = default;
TLibraryReader::~TLibraryReader() = default;

// Splits the path so that Dir + FileName gives it back, which Save relies on. The attached lists
// are not refilled here; they show the old content until someone fills them again.
void TLibraryReader::LoadFromFile(const std::string& path) {
  Dir = platform::ExtractFileDir(path);
  FileName = platform::ExtractFileName(path);
  Tree.Clear();
  partlyRead_.clear();
  try {
    // The stamp taken by this read is what Save later hands to SaveChecked.
    Tree.LoadFromFile(path, &stamp_);
  } catch (...) {
    // A library read only in part must never be saved over the file it came from.
    FileName.clear();
    // Blocks Save until another load succeeds, and gives its error message the path to show.
    partlyRead_ = path;
    throw;
  }
}

// Throws after a failed load, does nothing without a file name, and otherwise writes the tree
// through SaveChecked.
void TLibraryReader::Save() {
  // Every change would look saved and be lost: say so instead.
  if (!partlyRead_.empty())
    throw platform::EError(MessageText("lib_error_partlyread", {platform::ShownPath(partlyRead_)}));
  if (FileName.empty()) return;
  const std::string path = Dir + FileName;
  if (SaveChecked(path, stamp_, [&] { return Tree.SaveToFile(path); })) return;
  // When SaveChecked returns false, the file's content replaces the tree and the changes in memory
  // are gone. References to nodes taken before Save must therefore not be used after it.
  LoadFromFile(path);
  // Compared by address: only the object that the host has open is announced, not another reader
  // of the same file.
  if (HasDocumentHost() && &Host().OpenLibrary() == this) Host().LibraryReloaded();
}

std::string TLibraryReader::GetName() { return Tree.ReadValue(kName); }
void TLibraryReader::SetName(const std::string& value) { Tree.WriteValue(kName, value); }
std::string TLibraryReader::GetDescription() { return Tree.ReadValue(kDescription); }
void TLibraryReader::SetDescription(const std::string& value) {
  Tree.WriteValue(kDescription, value);
}
// The value is joined as plain text between Dir and a file name, so it has to bring its own
// trailing separator: "C:\Lib\" + "Mag\" + "a.txt". An empty value puts the magazines beside the
// library.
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
  // Only the address is kept, so the list must live as long as locations are added, renamed or
  // deleted here.
  LocationList = &list;
  list.Clear();
  // The built-in location comes from code and not from the tree, so the node at index 0 is shown
  // as entry 1.
  list.Add(TLocationReader::DefaultLocationName());
  const TreeNodeList& values = Tree.GetValues(kLocation);
  for (int i = 0; i < values.Count(); ++i) list.Add(values[i].Name());
}

// Duplicate names are accepted. The tree goes first because it raises ELineBreakError for a name
// with a line break, and the attached list is then still unchanged.
void TLibraryReader::AddLocation(const std::string& name) {
  Tree.GetValues(kLocation).Add(name);
  if (LocationList != nullptr) LocationList->Add(name);
}

// One reader serves all calls: selecting another location also changes what a reference from an
// earlier call shows.
TLocationReader& TLibraryReader::GetLocation(const std::string& name) {
  LocationReader.Select(name);
  return LocationReader;
}

// Renames the first node that matches, ignoring case, and raises EListError when there is none.
// The new name is not compared with the other locations.
void TLibraryReader::RenameLocation(const std::string& newName, const std::string& oldName) {
  TreeNodeList& values = Tree.GetValues(kLocation);
  int index = values.IndexOf(oldName);
  if (index < 0) throw platform::EListError(index);
  values.Rename(index, newName);
  if (LocationList != nullptr) {
    // Searched by name, since the built-in entry shifts the list's indexes against the tree's.
    int entry = LocationList->IndexOf(oldName);
    if (entry >= 0) LocationList->Put(entry, newName);
  }
}

// Both refusals come before the tree changes, so a rejected name leaves everything as it was.
void TLibraryReader::DeleteLocation(const std::string& name) {
  if (name == TLocationReader::DefaultLocationName())
    throw platform::EError("The built-in location cannot be deleted");
  TreeNodeList& values = Tree.GetValues(kLocation);
  if (values.IndexOf(name) < 0) throw platform::EListError(-1);
  // The tree as it was, to put back whole when the save fails: a location's settings are a
  // subtree of any shape.
  const std::string before = Tree.SaveToText();
  // Duplicates go too, ignoring case: from A, B, a, deleting "A" removes index 0, then finds "a"
  // at index 1, then gets -1 and stops.
  for (int index = values.IndexOf(name); index >= 0; index = values.IndexOf(name))
    values.Delete(index);
  const auto refill = [this] {
    if (LocationList != nullptr) FillLocations(*LocationList);
  };
  refill();
  SaveOrUndo([&] {
    // Clearing the tree disposes of the nodes that `values` belongs to, so the undo works on the
    // tree and refill looks the key up again.
    Tree.Clear();
    Tree.LoadFromBytes(before);
    refill();
  });
}

// ---------------------------------------------------------------------------------------------
// The magazine list

platform::TStrings& TLibraryReader::CheckedMagazineList(long long index) const {
  // Only a missing list is refused here. The index is just carried in the error, and its range is
  // for the caller to check.
  if (MagazineList == nullptr) throw platform::EListError(index);
  return *MagazineList;
}

void TLibraryReader::LoadMagazines(platform::TStrings& list) {
  MagazineList = &list;
  list.Clear();
  // The file names first: loading a document does not touch the library's tree, but the names
  // are copied so that nothing depends on it.
  const std::vector<std::string> names = MagazineFiles();
  // Reading the folder makes its key in the tree, which a library without magazines lacks.
  const std::string folder = names.empty() ? std::string() : Dir + GetDirMagazine();
  // Entry i stays magazine i: a file that cannot be read is listed, marked, and reported with
  // the others in one message.
  std::string unreadable;
  // The files are read some thousands at a time on a few threads, so that the bytes waiting to
  // be parsed stay few; one that was not read so is read again on its own, which says why.
  constexpr std::size_t kReadAtOnce = 2048;
  // With 5000 names the batches start at 0, 2048 and 4096, and the last one holds 904.
  for (std::size_t first = 0; first < names.size(); first += kReadAtOnce) {
    std::vector<std::string> paths;
    for (std::size_t i = first; i < std::min(names.size(), first + kReadAtOnce); ++i)
      paths.push_back(folder + names[i]);
    std::vector<platform::AheadRead> reads = platform::ReadFilesAhead(paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      // Made outside the try, so that after a failed load the same object can still give its error
      // text and take its place in the list.
      auto magazine = std::make_shared<TMagazineReader>();
      try {
        // The exchange leaves an empty read behind, so a file's bytes need not wait for the end of
        // the batch to be freed.
        if (reads[i].read)
          magazine->LoadFromRead(paths[i], std::exchange(reads[i], {}));
        else
          magazine->LoadFromFile(paths[i]);
      } catch (const std::exception&) {
        if (!unreadable.empty()) unreadable += "\r\n";
        unreadable += magazine->ReadError();
      }
      // Reached after a failure as well. The position counts over all batches: i = 5 in the second
      // one is entry 2053.
      list.InsertObject(static_cast<int>(first + i), magazine->GetDisplayName(), magazine);
    }
  }
  if (!unreadable.empty())
    platform::Ui().ShowMessage(MessageText("lib_error_unreadable", {unreadable}));
}

std::vector<std::string> TLibraryReader::MagazineFiles() {
  const TreeNodeList& values = Tree.GetValues(kFileMagazine);
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(values.Count()));
  for (int i = 0; i < values.Count(); ++i) names.push_back(values[i].Name());
  return names;
}

// Gives null when the entry holds no magazine, so callers have to test the result.
std::shared_ptr<TMagazineReader> TLibraryReader::GetMagazine(int index) const {
  const platform::TStrings& list = CheckedMagazineList(index);
  return std::dynamic_pointer_cast<TMagazineReader>(list.Object(index));
}

// Changes only the text shown in the list, for one entry found by its old text; the tree and the
// file stay as they are.
void TLibraryReader::RenameMagazine(const std::string& newName, const std::string& oldName) {
  if (MagazineList == nullptr) return;
  int index = MagazineList->IndexOf(oldName);
  if (index >= 0) MagazineList->Put(index, newName);
}

// Finds entries by object and not by text, so magazines with equal names are not confused, and an
// object listed twice is renamed in both places.
void TLibraryReader::RenameEntriesOf(const TMagazineReader& magazine, const std::string& newName) {
  if (MagazineList == nullptr) return;
  for (int i = 0; i < MagazineList->Count(); ++i)
    if (MagazineList->Object(i).get() == &magazine) MagazineList->Put(i, newName);
}

std::shared_ptr<TMagazineReader> TLibraryReader::ListedMagazine(const std::string& path) const {
  std::shared_ptr<TMagazineReader> found;
  if (MagazineList == nullptr) return found;
  for (int i = 0; i < MagazineList->Count(); ++i) {
    auto magazine = std::dynamic_pointer_cast<TMagazineReader>(MagazineList->Object(i));
    if (!magazine) continue;
    const std::string& dir = magazine->Dir;
    const std::string& name = magazine->FileName;
    // Compares with Dir + FileName without building the joined string. The sizes must add up
    // first, so that the two partial compares cover the whole path; the match is byte for byte.
    if (path.size() == dir.size() + name.size() && path.compare(0, dir.size(), dir) == 0 &&
        path.compare(dir.size(), name.size(), name) == 0)
      found = magazine;  // the last match wins
  }
  return found;
}

// A listed magazine is returned as the very object in the list, so changes made through it show
// there. Otherwise a new one is loaded, which is not added to the list; a failed load throws.
std::shared_ptr<TMagazineReader> TLibraryReader::FindMagazine(const std::string& path) const {
  if (std::shared_ptr<TMagazineReader> listed = ListedMagazine(path)) return listed;
  auto magazine = std::make_shared<TMagazineReader>();
  magazine->LoadFromFile(path);
  return magazine;
}

std::string TLibraryReader::StoredMagazineName(const TMagazineReader& magazine) {
  // Relative to the magazine folder, so that a magazine in a subfolder is found there again.
  const std::string folder = Dir + GetDirMagazine();
  const std::string path = magazine.Dir + magazine.FileName;
  // For the folder "C:\Lib\Mag\", the file "C:\Lib\Mag\Old\a.txt" is stored as "Old\a.txt". The
  // path must be longer than the folder, or the stored name would be empty.
  if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0)
    return path.substr(folder.size());
  return magazine.FileName;
}

void TLibraryReader::SaveOrUndo(const std::function<void()>& undo) {
  // A change that cannot be saved is taken back, so that the list never shows an order that
  // the file does not hold.
  try {
    // A Save that ends in a reload returns normally, so the undo runs only when an exception
    // leaves it.
    Save();
  } catch (...) {
    undo();
    throw;
  }
}

void TLibraryReader::InsertMagazine(int index, std::shared_ptr<TMagazineReader> magazine) {
  platform::TStrings& list = CheckedMagazineList(index);
  TreeNodeList& values = Tree.GetValues(kFileMagazine);
  // An index equal to the count is allowed and appends. Both lists are checked, since either could
  // be the shorter one.
  if (index < 0 || index > list.Count() || index > values.Count())
    throw platform::EListError(index);
  if (!magazine) throw platform::EError("No magazine document to insert");
  // Taken before the first change, so that a failure here leaves nothing to undo.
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
    // Looked up again instead of using `values`, because Save may have cleared and reloaded the
    // tree.
    Tree.GetValues(kFileMagazine).Delete(index);
  });
}

void TLibraryReader::MoveMagazine(int from, int to) {
  platform::TStrings& list = CheckedMagazineList(from);
  TreeNodeList& values = Tree.GetValues(kFileMagazine);
  const int count = list.Count();
  for (int index : {from, to})
    if (index < 0 || index >= count || index >= values.Count()) throw platform::EListError(index);
  // `to` is the index after the move: moving 0 to 2 turns A, B, C into B, C, A, and the undo's
  // move from 2 to 0 restores A, B, C.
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
  // The text, object and stored name are copied before the deletion because the undo needs them.
  // The magazine's own file is not deleted.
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
  // Parts filled by a lower level keep their value and level. With a folder set by the magazine
  // and an empty file, only the file is read here and marked slLibrary. No level follows, so what
  // is empty here as well stays empty.
  ResolveLevel(setting, slLibrary, {folder, file, folderLevel, fileLevel}, [this](const char* key) {
    if (resolvedOnce_ == nullptr) return Tree.ReadValue(key);
    auto found = resolvedOnce_->find(key);
    // Presence of the key decides, not its value, so an empty setting is also read only once.
    if (found == resolvedOnce_->end())
      found = resolvedOnce_->emplace(key, Tree.ReadValue(key)).first;
    return found->second;
  });
}

// While this object lives, Resolve answers from its map, and a setting changed after its first
// reading is not seen. Only one may live per library at a time, since the destructor sets the
// pointer to null and does not restore an earlier one.
TLibraryReader::ResolvedOnce::ResolvedOnce(const TLibraryReader& library) : library_(library) {
  library_.resolvedOnce_ = &values_;
}

TLibraryReader::ResolvedOnce::~ResolvedOnce() { library_.resolvedOnce_ = nullptr; }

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

BuildItem TLibraryReader::ItemOf(const std::shared_ptr<TMagazineReader>& magazine) const {
  BuildItem item;
  item.name = magazine->GetDisplayName();
  item.file = magazine->FileName;
  item.path = platform::NativePath(magazine->Dir + magazine->FileName);
  item.identity = magazine->IdentityWhenRead();
  // Needs a document host, which Save can do without. The location stays empty when none is
  // selected.
  if (const TLocationReader* location = Host().SelectedLocation()) item.location = location->Name;
  item.readable = magazine->Readable() && !magazine->MissingWhenRead();
  // An unreadable or missing magazine keeps its name, path and build call, but gets no
  // destination, job, inputs or start.
  if (item.readable) {
    item.destination = platform::NativePath(Dir + magazine->DestinationPath());
    // The job as the settings stand now; `start` asks the magazine for it again when it is called.
    item.job = magazine->Job();
    item.inputs = {item.path, platform::NativePath(Dir + FileName)};
    item.start = [magazine] { return magazine->Job(true); };
  }
  // The captured shared pointer keeps the magazine alive even if it leaves the list before the
  // build.
  item.build = [magazine](bool many, const platform::FileLock* pageLock) {
    return magazine->Build(many, pageLock);
  };
  return item;
}

std::vector<std::string> TLibraryReader::ListedFiles() {
  const std::vector<std::string> names = MagazineFiles();
  // Reading the folder makes its key, which a library without magazines lacks.
  const std::string folder = names.empty() ? std::string() : Dir + GetDirMagazine();
  std::vector<std::string> files;
  files.reserve(names.size());
  // Built from the names in the tree, so files that could not be read are included, in list order.
  for (const std::string& name : names) files.push_back(platform::NativePath(folder + name));
  return files;
}

// The file list names every magazine of the library, even though only one is to be built.
BuildList TLibraryReader::ToBuild(const std::shared_ptr<TMagazineReader>& magazine) {
  return {ListedFiles(), {ItemOf(magazine)}};
}

BuildList TLibraryReader::ToBuild() {
  BuildList list{ListedFiles(), {}};
  // Without an attached list there are no items, though the file names still come from the tree.
  const int count = MagazineList != nullptr ? MagazineList->Count() : 0;
  list.items.reserve(static_cast<std::size_t>(count));
  // The library's keys are read once while the list is made; the runs take their settings
  // afresh, whatever happens to the library meanwhile.
  const ResolvedOnce resolvedOnce(*this);
  for (int i = 0; i < count; ++i) {
    if (auto magazine = std::dynamic_pointer_cast<TMagazineReader>(MagazineList->Object(i))) {
      list.items.push_back(ItemOf(magazine));
      continue;
    }
    // An entry without a magazine still gets an item, one that reports failure, so that item i
    // stays list entry i.
    BuildItem& item = list.items.emplace_back();
    item.build = [](bool, const platform::FileLock*) { return EngineResult::Failed; };
  }
  return list;
}
