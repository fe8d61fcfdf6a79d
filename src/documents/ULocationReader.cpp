#include "documents/ULocationReader.h"

#include "documents/UDocumentHost.h"
#include "documents/ULibraryReader.h"
#include "documents/UResolveStep.h"
#include "documents/USettingKeys.h"

using documents_detail::FillSlot;
using namespace setting_keys;

namespace {

const char* const kDefaultLocationName = "Default";

TLibraryReader& OpenLibrary() { return DocumentHost().OpenLibrary(); }

}  // namespace

TLocationReader::TLocationReader() = default;
TLocationReader::~TLocationReader() = default;

void TLocationReader::Select(const std::string& name) { Name = name; }

std::string TLocationReader::DefaultLocationName() { return kDefaultLocationName; }

bool TLocationReader::IsDefault() const { return Name == kDefaultLocationName; }

std::string TLocationReader::ReadKey(const std::string& key) const {
  return OpenLibrary().Tree.ReadValue("Location." + Name + "." + key);
}

void TLocationReader::WriteKey(const std::string& key, const std::string& value) const {
  OpenLibrary().Tree.WriteValue("Location." + Name + "." + key, value);
}

std::string TLocationReader::GetDictionary() const {
  return IsDefault() ? std::string() : ReadKey(kDictionary);
}
std::string TLocationReader::GetCover() const {
  return IsDefault() ? std::string() : ReadKey(kCover);
}
std::string TLocationReader::GetPage() const {
  return IsDefault() ? std::string() : ReadKey(kPage);
}
std::string TLocationReader::GetArticleDir() const {
  return IsDefault() ? std::string() : ReadKey(kArticleDir);
}
std::string TLocationReader::GetDestinationDir() const {
  return IsDefault() ? std::string() : ReadKey(kDestinationDir);
}
std::string TLocationReader::GetLayoutCSS() const {
  return IsDefault() ? std::string() : ReadKey(kLayoutCss);
}
std::string TLocationReader::GetDesignCSS() const {
  return IsDefault() ? std::string() : ReadKey(kDesignCss);
}

void TLocationReader::SetDictionary(const std::string& value) const {
  WriteKey(kDictionary, value);
}
void TLocationReader::SetCover(const std::string& value) const { WriteKey(kCover, value); }
void TLocationReader::SetPage(const std::string& value) const { WriteKey(kPage, value); }
void TLocationReader::SetArticleDir(const std::string& value) const {
  WriteKey(kArticleDir, value);
}
void TLocationReader::SetDestinationDir(const std::string& value) const {
  WriteKey(kDestinationDir, value);
}
void TLocationReader::SetLayoutCSS(const std::string& value) const { WriteKey(kLayoutCss, value); }
void TLocationReader::SetDesignCSS(const std::string& value) const { WriteKey(kDesignCss, value); }

void TLocationReader::Rename(const std::string& newName) {
  std::string oldName = Name;
  Name = newName;
  try {
    OpenLibrary().RenameLocation(newName, oldName);
  } catch (...) {
    Name = oldName;  // the library changed nothing either
    throw;
  }
}

void TLocationReader::Save() const { OpenLibrary().Save(); }

// The location level: dictionary, cover and page have a file key only; the article and the
// destination a folder key only; both style sheets take the destination folder and a file key of
// their own. The folder slot is filled before the file slot.

void TLocationReader::ResolveDictionary(std::string& folder, std::string& file,
                                        TSettingLevel& folderLevel,
                                        TSettingLevel& fileLevel) const {
  FillSlot(file, fileLevel, slLocation, [&] { return GetDictionary(); });
  OpenLibrary().ResolveDictionary(folder, file, folderLevel, fileLevel);
}

void TLocationReader::ResolveCover(std::string& folder, std::string& file,
                                   TSettingLevel& folderLevel, TSettingLevel& fileLevel) const {
  FillSlot(file, fileLevel, slLocation, [&] { return GetCover(); });
  OpenLibrary().ResolveCover(folder, file, folderLevel, fileLevel);
}

void TLocationReader::ResolvePage(std::string& folder, std::string& file,
                                  TSettingLevel& folderLevel, TSettingLevel& fileLevel) const {
  FillSlot(file, fileLevel, slLocation, [&] { return GetPage(); });
  OpenLibrary().ResolvePage(folder, file, folderLevel, fileLevel);
}

void TLocationReader::ResolveArticle(std::string& folder, std::string& file,
                                     TSettingLevel& folderLevel, TSettingLevel& fileLevel) const {
  FillSlot(folder, folderLevel, slLocation, [&] { return GetArticleDir(); });
  OpenLibrary().ResolveArticle(folder, file, folderLevel, fileLevel);
}

void TLocationReader::ResolveDestination(std::string& folder, std::string& file,
                                         TSettingLevel& folderLevel,
                                         TSettingLevel& fileLevel) const {
  FillSlot(folder, folderLevel, slLocation, [&] { return GetDestinationDir(); });
  OpenLibrary().ResolveDestination(folder, file, folderLevel, fileLevel);
}

void TLocationReader::ResolveLayoutCSS(std::string& folder, std::string& file,
                                       TSettingLevel& folderLevel, TSettingLevel& fileLevel) const {
  FillSlot(folder, folderLevel, slLocation, [&] { return GetDestinationDir(); });
  FillSlot(file, fileLevel, slLocation, [&] { return GetLayoutCSS(); });
  OpenLibrary().ResolveLayoutCSS(folder, file, folderLevel, fileLevel);
}

void TLocationReader::ResolveDesignCSS(std::string& folder, std::string& file,
                                       TSettingLevel& folderLevel, TSettingLevel& fileLevel) const {
  FillSlot(folder, folderLevel, slLocation, [&] { return GetDestinationDir(); });
  FillSlot(file, fileLevel, slLocation, [&] { return GetDesignCSS(); });
  OpenLibrary().ResolveDesignCSS(folder, file, folderLevel, fileLevel);
}
