/*
 * Holds one magazine document as a tree of keys, works out its paths by inheritance and hands them
 * to the engine as a job. A failed read empties the tree and records its text in readError_; from
 * then on Save refuses and Build only reports, until a later load succeeds. A path lookup goes
 * from the magazine's keys to the selected location and on to the library, and leaves its outcome
 * in the Resolved slots, which the next lookup overwrites. List entries in the library follow the
 * display name whenever SetName or a repeated read may have changed it.
 */
#include "documents/UMagazineReader.h"

#include <cerrno>

#include "documents/CheckedSave.h"
#include "documents/DocumentHost.h"
#include "documents/ParentLibrary.h"
#include "documents/ResolveStep.h"
#include "documents/SettingKeys.h"
#include "documents/ULocationReader.h"
#include "external/UExecuter.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

using namespace setting_keys;

namespace {

const char* const kName = "Name";

}  // namespace

TMagazineReader::TMagazineReader() = default;
TMagazineReader::~TMagazineReader() = default;

// The stamp is taken along with the read; Save hands it to SaveChecked, which needs it to notice
// that another program has changed the file since.
void TMagazineReader::LoadFromFile(const std::string& path) {
  Load(path, [&] { Tree.LoadFromFile(path, &stamp_); });
}

// For a file whose bytes were fetched earlier. The stamp comes from that earlier read and not from
// now, so a change made to the file in between still counts as a change when saving.
void TMagazineReader::LoadFromRead(const std::string& path, platform::AheadRead&& read) {
  Load(path, [&] {
    stamp_ = std::move(read.stamp);
    Tree.LoadFromBytes(read.bytes, true, path);
  });
}

// The frame around both ways of loading. Dir and FileName are set before the read, so a document
// that fails to load still knows its file and can be listed under it. The tree is not emptied here
// before reading; Save does that itself before it loads again.
template <typename Read>
void TMagazineReader::Load(const std::string& path, Read&& read) {
  Dir = platform::ExtractFileDir(path);
  FileName = platform::ExtractFileName(path);
  readError_.clear();
  try {
    read();
  } catch (const std::exception& error) {
    // What was read of it is no document: it stands under its file name and is never saved.
    Tree.Clear();
    // An exception may carry an empty text. The path then takes its place, so that readError_ is
    // not left empty after a failure and the document does not pass for a readable one.
    readError_ = *error.what() != '\0' ? error.what() : platform::ShownPath(path);
    throw;
  }
}

void TMagazineReader::Save() {
  // Has to come before any writing: the tree of an unreadable document is empty, and saving it
  // would replace the file's contents.
  CheckReadable();
  // A document that was never loaded has no file to write to.
  if (Dir.empty() && FileName.empty()) return;
  const std::string path = Dir + FileName;
  // A true result ends the save. Otherwise the file on disk is kept, and the document gives up its
  // own changes and takes over what the file holds.
  if (SaveChecked(path, stamp_, [&] { return Tree.SaveToFile(path); })) return;
  // Read again; its list entries follow the name that the file holds, and another magazine's
  // entry of the same name keeps it.
  auto renameEntries = [&] {
    if (HasDocumentHost()) Host().Parent().RenameEntriesOf(*this, GetDisplayName());
  };
  Tree.Clear();
  try {
    LoadFromFile(path);
  } catch (...) {
    // The failed load has set readError_, so GetDisplayName now returns the unreadable mark and
    // the list shows it before the error goes on to the caller.
    renameEntries();
    throw;
  }
  renameEntries();
}

// A document can count as readable although its file was missing when it was read. This turns that
// state into an unreadable one, with the same text that Build shows for a missing file. When the
// file was there, nothing changes and the result is false.
bool TMagazineReader::UnreadableIfMissing() {
  if (!MissingWhenRead()) return false;
  readError_ = platform::EInOutError(Dir + FileName, ENOENT).what();
  return true;
}

std::string TMagazineReader::UnreadableText() const {
  return MessageText("mag_error_unreadable", {readError_});
}

void TMagazineReader::CheckReadable() const {
  if (!Readable()) throw platform::EError(UnreadableText());
}

// ReadValue can add a missing key to the tree, so these getters are not const; FindValue reads
// without doing so.
std::string TMagazineReader::GetName() { return Tree.ReadValue(kName); }

// Readability is tested first because an unreadable document has an empty tree and so no name. A
// readable file "x1.dat" is shown as "Spring" if that is its Name, and as "x1.dat" if Name is
// empty.
std::string TMagazineReader::GetDisplayName() {
  if (!Readable()) return MessageText("mag_unreadable_name", {FileName});
  std::string name = GetName();
  return name.empty() ? FileName : name;
}

void TMagazineReader::SetName(const std::string& value) {
  // The entries get GetDisplayName and not the value itself, so an empty value makes them show the
  // file name. A document host must exist here.
  Tree.WriteValue(kName, value);
  // By the document, not by its old name: another magazine may show the same one.
  Host().Parent().RenameEntriesOf(*this, GetDisplayName());
}

std::string TMagazineReader::GetArticle() { return Tree.ReadValue(kArticle); }
// Like the other setters below, this changes the tree only; Save writes the file.
void TMagazineReader::SetArticle(const std::string& value) { Tree.WriteValue(kArticle, value); }
std::string TMagazineReader::GetDestination() { return Tree.ReadValue(kDestination); }
void TMagazineReader::SetDestination(const std::string& value) {
  Tree.WriteValue(kDestination, value);
}
std::string TMagazineReader::GetDictionary() { return Tree.ReadValue(kDictionary); }
void TMagazineReader::SetDictionary(const std::string& value) {
  Tree.WriteValue(kDictionary, value);
}
std::string TMagazineReader::GetCover() { return Tree.ReadValue(kCover); }
void TMagazineReader::SetCover(const std::string& value) { Tree.WriteValue(kCover, value); }
std::string TMagazineReader::GetPage() { return Tree.ReadValue(kPage); }
void TMagazineReader::SetPage(const std::string& value) { Tree.WriteValue(kPage, value); }
std::string TMagazineReader::GetArticleDir() { return Tree.ReadValue(kArticleDir); }
void TMagazineReader::SetArticleDir(const std::string& value) {
  Tree.WriteValue(kArticleDir, value);
}
std::string TMagazineReader::GetDestinationDir() { return Tree.ReadValue(kDestinationDir); }
void TMagazineReader::SetDestinationDir(const std::string& value) {
  Tree.WriteValue(kDestinationDir, value);
}
std::string TMagazineReader::GetLayoutCSS() { return Tree.ReadValue(kLayoutCss); }
void TMagazineReader::SetLayoutCSS(const std::string& value) { Tree.WriteValue(kLayoutCss, value); }
std::string TMagazineReader::GetDesignCSS() { return Tree.ReadValue(kDesignCss); }
void TMagazineReader::SetDesignCSS(const std::string& value) { Tree.WriteValue(kDesignCss, value); }

// ---------------------------------------------------------------------------------------------
// The magazine level of the inheritance. While no location is selected the location level is
// skipped and the open library ends the chain.

void TMagazineReader::Resolve(InheritedSetting setting, std::string& folder, std::string& file,
                              TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  DocumentHost& host = Host();
  // Ahead of the runs, which read the keys as ever, a pass over every magazine makes none: the
  // values are the same, and it need not grow thousands of documents.
  const bool ahead = host.Parent().ResolvingEveryMagazine();
  // Only parts that are still empty are filled. If the magazine gives just a file, that file stays
  // with level slMagazine, and the folder is left to the levels above.
  ResolveLevel(
      setting, slMagazine, {folder, file, folderLevel, fileLevel},
      [this, ahead](const char* key) { return ahead ? Tree.FindValue(key) : Tree.ReadValue(key); });
  // The location calls the library itself, so the library is called directly only when no location
  // is selected.
  if (TLocationReader* location = host.SelectedLocation())
    location->Resolve(setting, folder, file, folderLevel, fileLevel);
  else
    host.Parent().Resolve(setting, folder, file, folderLevel, fileLevel);
}

void TMagazineReader::ResolveDictionary(std::string& folder, std::string& file,
                                        TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  Resolve(InheritedSetting::Dictionary, folder, file, folderLevel, fileLevel);
}
void TMagazineReader::ResolveCover(std::string& folder, std::string& file,
                                   TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  Resolve(InheritedSetting::Cover, folder, file, folderLevel, fileLevel);
}
void TMagazineReader::ResolvePage(std::string& folder, std::string& file,
                                  TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  Resolve(InheritedSetting::Page, folder, file, folderLevel, fileLevel);
}
void TMagazineReader::ResolveArticle(std::string& folder, std::string& file,
                                     TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  Resolve(InheritedSetting::Article, folder, file, folderLevel, fileLevel);
}
void TMagazineReader::ResolveDestination(std::string& folder, std::string& file,
                                         TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  Resolve(InheritedSetting::Destination, folder, file, folderLevel, fileLevel);
}
void TMagazineReader::ResolveLayoutCSS(std::string& folder, std::string& file,
                                       TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  Resolve(InheritedSetting::LayoutCSS, folder, file, folderLevel, fileLevel);
}
void TMagazineReader::ResolveDesignCSS(std::string& folder, std::string& file,
                                       TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  Resolve(InheritedSetting::DesignCSS, folder, file, folderLevel, fileLevel);
}

// Needed before each new lookup: a folder or file left from the previous setting would count as
// already resolved, and no level would replace it.
void TMagazineReader::ResolveReset() {
  ResolvedFolder.clear();
  ResolvedFile.clear();
  ResolvedFolderLevel = slNone;
  ResolvedFileLevel = slNone;
}

// Joins the two parts without adding a delimiter, so the folder must bring its own. The slots keep
// the parts and their levels until the next lookup.
std::string TMagazineReader::Path(InheritedSetting setting) {
  ResolveReset();
  Resolve(setting, ResolvedFolder, ResolvedFile, ResolvedFolderLevel, ResolvedFileLevel);
  return ResolvedFolder + ResolvedFile;
}

std::string TMagazineReader::DictionaryPath() { return Path(InheritedSetting::Dictionary); }
std::string TMagazineReader::CoverPath() { return Path(InheritedSetting::Cover); }
std::string TMagazineReader::PagePath() { return Path(InheritedSetting::Page); }
std::string TMagazineReader::ArticlePath() { return Path(InheritedSetting::Article); }
std::string TMagazineReader::DestinationPath() { return Path(InheritedSetting::Destination); }
std::string TMagazineReader::LayoutCSSPath() { return Path(InheritedSetting::LayoutCSS); }
std::string TMagazineReader::DesignCSSPath() { return Path(InheritedSetting::DesignCSS); }

// ---------------------------------------------------------------------------------------------
// The engine run of one magazine.

EngineJob TMagazineReader::Job(bool everyMagazine) {
  DocumentHost& host = Host();
  EngineJob job;
  job.everyMagazine = everyMagazine;
  // Arguments 7 and 8 first: only the file names that the style sheets resolve, with the
  // magazine's folder slot and levels as they stand and a file slot of their own that starts
  // empty.
  ResolveLayoutCSS(ResolvedFolder, job.layoutCss, ResolvedFolderLevel, ResolvedFileLevel);
  ResolveDesignCSS(ResolvedFolder, job.designCss, ResolvedFolderLevel, ResolvedFileLevel);
  job.magazine = GetDisplayName();
  job.magazineFile = FileName;
  job.workingDir = host.Parent().Folder();
  // From here on each call clears the slots first, so nothing the style sheets left there reaches
  // these paths. Afterwards the slots hold the destination's result, the last one asked for.
  job.dictionary = DictionaryPath();
  job.cover = CoverPath();
  job.page = PagePath();
  job.article = ArticlePath();
  job.destination = DestinationPath();
  TLocationReader* location = host.SelectedLocation();
  // Empty text means that no location is selected; the built-in one is passed on under its name
  // "Default".
  job.location = location != nullptr ? location->Name : std::string();
  return job;
}

// A document without usable contents is reported and counted as failed before the runner is even
// looked at, so no job is made from an empty tree. A missing runner raises an error instead of
// returning a result.
EngineResult TMagazineReader::Build(bool everyMagazine, const platform::FileLock* pageLock) {
  if (!Readable() || MissingWhenRead()) {
    // A readable document gets here only when its file was missing. Its text is made on the spot
    // and readError_ stays as it is, unlike in UnreadableIfMissing.
    platform::Ui().ShowMessage(
        Readable() ? MessageText("mag_error_unreadable",
                                 {platform::EInOutError(Dir + FileName, ENOENT).what()})
                   : UnreadableText());
    return EngineResult::Failed;
  }
  if (Executer == nullptr) throw platform::EError("The engine runner has not been created");
  return Executer->Build(Job(everyMagazine), pageLock);
}

// Any result other than Built becomes false, an unreadable document included; exceptions pass
// through.
bool TMagazineReader::Execute() { return Build() == EngineResult::Built; }
