/*
 * Gives access to the selected location's settings, which are keys in the open library's tree and
 * not data of this object. Name is the only state: it goes into the key of each read and write, so
 * a change of Name turns later calls to another branch of the tree. The getters and Resolve pass
 * through Value, which keeps the built-in location away from the tree. Resolve offers the settings
 * of this level first and then calls the library, which ends the chain.
 */
#include "documents/ULocationReader.h"

#include "documents/DocumentHost.h"
#include "documents/ParentLibrary.h"
#include "documents/ResolveStep.h"
#include "documents/SettingKeys.h"

using namespace setting_keys;

namespace {

const char* const kDefaultLocationName = "Default";

// Looked up afresh on each call, so a library opened later is the one that gets used.
ParentLibrary& OpenLibrary() { return Host().Parent(); }

}  // namespace

TLocationReader::TLocationReader() = default;
TLocationReader::~TLocationReader() = default;

void TLocationReader::Select(const std::string& name) { Name = name; }

std::string TLocationReader::DefaultLocationName() { return kDefaultLocationName; }

bool TLocationReader::IsDefault() const { return Name == kDefaultLocationName; }

// With Name "Paris" and key "K" this looks up "Location.Paris.K".
std::string TLocationReader::ReadKey(const std::string& key) const {
  // Reading through a name that is no location must not make it one at the next save.
  return OpenLibrary().FindValue("Location." + Name + "." + key);
}

void TLocationReader::WriteKey(const std::string& key, const std::string& value) const {
  OpenLibrary().WriteValue("Location." + Name + "." + key, value);
}

// With "Default" selected, Resolve sees only empty values at this level, so the library's own
// settings decide. The comparison minds letter case: "default" is looked up in the tree.
std::string TLocationReader::Value(const char* key) const {
  return IsDefault() ? std::string() : ReadKey(key);
}

std::string TLocationReader::GetDictionary() const { return Value(kDictionary); }
std::string TLocationReader::GetCover() const { return Value(kCover); }
std::string TLocationReader::GetPage() const { return Value(kPage); }
std::string TLocationReader::GetArticleDir() const { return Value(kArticleDir); }
std::string TLocationReader::GetDestinationDir() const { return Value(kDestinationDir); }
std::string TLocationReader::GetLayoutCSS() const { return Value(kLayoutCss); }
std::string TLocationReader::GetDesignCSS() const { return Value(kDesignCss); }

// The setters change the library's tree in memory; the file follows with Save.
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

// The old name is copied first because Name is overwritten before the library is called, and the
// library needs the old name to find the entry.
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

// Writes the whole library, so unsaved changes to other locations go to the file as well.
void TLocationReader::Save() const { OpenLibrary().Save(); }

void TLocationReader::Resolve(InheritedSetting setting, std::string& folder, std::string& file,
                              TSettingLevel& folderLevel, TSettingLevel& fileLevel) const {
  // This level has to come before the library, since each level fills only parts that are still
  // empty. If the location supplies just the folder, the folder stays and the library can still
  // supply the file.
  ResolveLevel(setting, slLocation, {folder, file, folderLevel, fileLevel},
               [this](const char* key) { return Value(key); });
  OpenLibrary().Resolve(setting, folder, file, folderLevel, fileLevel);
}

void TLocationReader::ResolveDictionary(std::string& folder, std::string& file,
                                        TSettingLevel& folderLevel,
                                        TSettingLevel& fileLevel) const {
  Resolve(InheritedSetting::Dictionary, folder, file, folderLevel, fileLevel);
}
void TLocationReader::ResolveCover(std::string& folder, std::string& file,
                                   TSettingLevel& folderLevel, TSettingLevel& fileLevel) const {
  Resolve(InheritedSetting::Cover, folder, file, folderLevel, fileLevel);
}
void TLocationReader::ResolvePage(std::string& folder, std::string& file,
                                  TSettingLevel& folderLevel, TSettingLevel& fileLevel) const {
  Resolve(InheritedSetting::Page, folder, file, folderLevel, fileLevel);
}
void TLocationReader::ResolveArticle(std::string& folder, std::string& file,
                                     TSettingLevel& folderLevel, TSettingLevel& fileLevel) const {
  Resolve(InheritedSetting::Article, folder, file, folderLevel, fileLevel);
}
void TLocationReader::ResolveDestination(std::string& folder, std::string& file,
                                         TSettingLevel& folderLevel,
                                         TSettingLevel& fileLevel) const {
  Resolve(InheritedSetting::Destination, folder, file, folderLevel, fileLevel);
}
void TLocationReader::ResolveLayoutCSS(std::string& folder, std::string& file,
                                       TSettingLevel& folderLevel, TSettingLevel& fileLevel) const {
  Resolve(InheritedSetting::LayoutCSS, folder, file, folderLevel, fileLevel);
}
void TLocationReader::ResolveDesignCSS(std::string& folder, std::string& file,
                                       TSettingLevel& folderLevel, TSettingLevel& fileLevel) const {
  Resolve(InheritedSetting::DesignCSS, folder, file, folderLevel, fileLevel);
}
