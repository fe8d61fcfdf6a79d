#pragma once

#include <string>

#include "documents/SettingKeys.h"
#include "documents/SettingLevel.h"

class TMagazineReader;

// What a location and a magazine take from the library that holds them, so that neither needs
// the library document itself: its folder, the keys of its tree (where the locations' settings
// live), the library level of the inheritance, and the lists that show their names.
// TLibraryReader implements it; tests give a plain one.
class ParentLibrary {
 public:
  virtual ~ParentLibrary() = default;

  // The library's folder, ending with its delimiter: the base of every relative path.
  virtual std::string Folder() const = 0;
  // The value of a key of the library's tree; reading creates no node.
  virtual std::string FindValue(const std::string& key) const = 0;
  virtual void WriteValue(const std::string& key, const std::string& value) = 0;
  // Saves the library, which holds the locations' keys.
  virtual void Save() = 0;

  // The library level of the inheritance: fills the parts that are still empty; the library ends
  // the chain.
  virtual void Resolve(InheritedSetting setting, std::string& folder, std::string& file,
                       TSettingLevel& folderLevel, TSettingLevel& fileLevel) = 0;
  // True while every magazine's settings are resolved ahead of a run of them all: the magazines
  // then read their keys without adding nodes.
  virtual bool ResolvingEveryMagazine() const = 0;

  // The location of the old name is renamed, in the tree and in the location list; a name that
  // is no location raises platform::EListError and nothing changes.
  virtual void RenameLocation(const std::string& newName, const std::string& oldName) = 0;
  // Every entry of the magazine list that holds the document shows the new name.
  virtual void RenameEntriesOf(const TMagazineReader& magazine, const std::string& newName) = 0;
};
