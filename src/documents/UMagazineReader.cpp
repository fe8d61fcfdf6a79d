#include "documents/UMagazineReader.h"

#include "documents/UDocumentHost.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "documents/UResolveStep.h"
#include "documents/USettingKeys.h"
#include "external/UExecuter.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

using documents_detail::FillSlot;
using namespace setting_keys;

namespace {

const char* const kName = "Name";
const char* const kArticle = "File.Article";
const char* const kDestination = "File.Destination";

}  // namespace

TMagazineReader::TMagazineReader() = default;
TMagazineReader::~TMagazineReader() = default;

void TMagazineReader::LoadFromFile(const std::string& path) {
  Dir = platform::ExtractFileDir(path);
  FileName = platform::ExtractFileName(path);
  Tree.LoadFromFile(path);
}

void TMagazineReader::Save() const {
  if (Dir.empty() && FileName.empty()) return;
  Tree.SaveToFile(Dir + FileName);
}

std::string TMagazineReader::GetName() { return Tree.ReadValue(kName); }

std::string TMagazineReader::GetDisplayName() {
  std::string name = GetName();
  return name.empty() ? FileName : name;
}

void TMagazineReader::SetName(const std::string& value) {
  std::string oldName = GetDisplayName();
  Tree.WriteValue(kName, value);
  std::string newName = GetDisplayName();
  DocumentHost().OpenLibrary().RenameMagazine(newName, oldName);
}

std::string TMagazineReader::GetArticle() { return Tree.ReadValue(kArticle); }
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
// The magazine level of the inheritance. Each step fills the folder slot, then the file slot,
// then hands the slots on to the selected location; while no location is selected the location
// level is skipped and the open library ends the chain.

namespace {

template <typename LocationStep, typename LibraryStep>
void HandOn(LocationStep locationStep, LibraryStep libraryStep, std::string& folder,
            std::string& file, TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  TDocumentHost& host = DocumentHost();
  if (TLocationReader* location = host.SelectedLocation())
    (location->*locationStep)(folder, file, folderLevel, fileLevel);
  else
    (host.OpenLibrary().*libraryStep)(folder, file, folderLevel, fileLevel);
}

}  // namespace

void TMagazineReader::ResolveDictionary(std::string& folder, std::string& file,
                                        TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  FillSlot(file, fileLevel, slMagazine, [&] { return GetDictionary(); });
  HandOn(&TLocationReader::ResolveDictionary, &TLibraryReader::ResolveDictionary, folder, file,
         folderLevel, fileLevel);
}

void TMagazineReader::ResolveCover(std::string& folder, std::string& file,
                                   TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  FillSlot(file, fileLevel, slMagazine, [&] { return GetCover(); });
  HandOn(&TLocationReader::ResolveCover, &TLibraryReader::ResolveCover, folder, file, folderLevel,
         fileLevel);
}

void TMagazineReader::ResolvePage(std::string& folder, std::string& file,
                                  TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  FillSlot(file, fileLevel, slMagazine, [&] { return GetPage(); });
  HandOn(&TLocationReader::ResolvePage, &TLibraryReader::ResolvePage, folder, file, folderLevel,
         fileLevel);
}

void TMagazineReader::ResolveArticle(std::string& folder, std::string& file,
                                     TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  FillSlot(folder, folderLevel, slMagazine, [&] { return GetArticleDir(); });
  FillSlot(file, fileLevel, slMagazine, [&] { return GetArticle(); });
  HandOn(&TLocationReader::ResolveArticle, &TLibraryReader::ResolveArticle, folder, file,
         folderLevel, fileLevel);
}

void TMagazineReader::ResolveDestination(std::string& folder, std::string& file,
                                         TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  FillSlot(folder, folderLevel, slMagazine, [&] { return GetDestinationDir(); });
  FillSlot(file, fileLevel, slMagazine, [&] { return GetDestination(); });
  HandOn(&TLocationReader::ResolveDestination, &TLibraryReader::ResolveDestination, folder, file,
         folderLevel, fileLevel);
}

void TMagazineReader::ResolveLayoutCSS(std::string& folder, std::string& file,
                                       TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  FillSlot(folder, folderLevel, slMagazine, [&] { return GetDestinationDir(); });
  FillSlot(file, fileLevel, slMagazine, [&] { return GetLayoutCSS(); });
  HandOn(&TLocationReader::ResolveLayoutCSS, &TLibraryReader::ResolveLayoutCSS, folder, file,
         folderLevel, fileLevel);
}

void TMagazineReader::ResolveDesignCSS(std::string& folder, std::string& file,
                                       TSettingLevel& folderLevel, TSettingLevel& fileLevel) {
  FillSlot(folder, folderLevel, slMagazine, [&] { return GetDestinationDir(); });
  FillSlot(file, fileLevel, slMagazine, [&] { return GetDesignCSS(); });
  HandOn(&TLocationReader::ResolveDesignCSS, &TLibraryReader::ResolveDesignCSS, folder, file,
         folderLevel, fileLevel);
}

void TMagazineReader::ResolveReset() {
  ResolvedFolder.clear();
  ResolvedFile.clear();
  ResolvedFolderLevel = slNone;
  ResolvedFileLevel = slNone;
}

std::string TMagazineReader::EffectivePath(TResolve resolve) {
  ResolveReset();
  (this->*resolve)(ResolvedFolder, ResolvedFile, ResolvedFolderLevel, ResolvedFileLevel);
  return ResolvedFolder + ResolvedFile;
}

std::string TMagazineReader::DictionaryPath() {
  return EffectivePath(&TMagazineReader::ResolveDictionary);
}
std::string TMagazineReader::CoverPath() { return EffectivePath(&TMagazineReader::ResolveCover); }
std::string TMagazineReader::PagePath() { return EffectivePath(&TMagazineReader::ResolvePage); }
std::string TMagazineReader::ArticlePath() {
  return EffectivePath(&TMagazineReader::ResolveArticle);
}
std::string TMagazineReader::DestinationPath() {
  return EffectivePath(&TMagazineReader::ResolveDestination);
}
std::string TMagazineReader::LayoutCSSPath() {
  return EffectivePath(&TMagazineReader::ResolveLayoutCSS);
}
std::string TMagazineReader::DesignCSSPath() {
  return EffectivePath(&TMagazineReader::ResolveDesignCSS);
}

// ---------------------------------------------------------------------------------------------
// The engine run of one magazine.

bool TMagazineReader::Execute() {
  if (Executer == nullptr) throw platform::EError("The engine runner has not been created");
  TDocumentHost& host = DocumentHost();
  // Arguments 7 and 8: only the file names that the style sheets resolve, with the magazine's
  // folder slot and levels as they stand and a file slot of their own that starts empty.
  std::string layoutCss;
  ResolveLayoutCSS(ResolvedFolder, layoutCss, ResolvedFolderLevel, ResolvedFileLevel);
  std::string designCss;
  ResolveDesignCSS(ResolvedFolder, designCss, ResolvedFolderLevel, ResolvedFileLevel);
  std::string cover = CoverPath();
  std::string page = PagePath();
  std::string article = ArticlePath();
  std::string destination = DestinationPath();
  std::string dictionary = DictionaryPath();
  TLocationReader* location = host.SelectedLocation();
  std::string locationName = location != nullptr ? location->Name : std::string();
  std::string workingDir = host.OpenLibrary().Dir;
  return Executer->RunEngine(workingDir, dictionary, cover, page, article, destination,
                             locationName, layoutCss, designCss);
}
