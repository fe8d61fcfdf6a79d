#pragma once

#include <string>

#include "documents/SettingKeys.h"
#include "documents/SettingLevel.h"

// The one object that stands for the selected location of the open library. Its
// settings live in the library's tree under "Location." + Name + "." + key; it keeps no
// reference to the library and reaches the open one through Host().
class TLocationReader {
 public:
  TLocationReader();
  ~TLocationReader();

  // Name of the selected location; empty at creation.
  std::string Name;

  void Select(const std::string& name);
  static std::string DefaultLocationName();
  // Whether Name equals "Default" exactly, letter case included.
  bool IsDefault() const;

  // The value of "Location." + Name + "." + key in the open library's tree (reading creates no
  // node), and WriteValue of it.
  std::string ReadKey(const std::string& key) const;
  void WriteKey(const std::string& key, const std::string& value) const;

  // Empty text while the built-in location is selected (the tree is not touched), else ReadKey.
  std::string GetDictionary() const;
  std::string GetCover() const;
  std::string GetPage() const;
  std::string GetArticleDir() const;
  std::string GetDestinationDir() const;
  std::string GetLayoutCSS() const;
  std::string GetDesignCSS() const;
  // WriteKey, whatever Name is.
  void SetDictionary(const std::string& value) const;
  void SetCover(const std::string& value) const;
  void SetPage(const std::string& value) const;
  void SetArticleDir(const std::string& value) const;
  void SetDestinationDir(const std::string& value) const;
  void SetLayoutCSS(const std::string& value) const;
  void SetDesignCSS(const std::string& value) const;

  // Renames the selected location in the open library (RenameLocation); nothing is saved. When
  // the old name is not a location of the library, raises platform::EListError and Name stays.
  void Rename(const std::string& newName);
  // Saves the open library, which holds the location's keys.
  void Save() const;

  // The location level of the inheritance, for one setting: fill the parts that are still empty
  // from this location's keys, then hand the four slots on to the open library. The operations
  // named after a setting do the same for theirs.
  void Resolve(InheritedSetting setting, std::string& folder, std::string& file,
               TSettingLevel& folderLevel, TSettingLevel& fileLevel) const;
  void ResolveDictionary(std::string& folder, std::string& file, TSettingLevel& folderLevel,
                         TSettingLevel& fileLevel) const;
  void ResolveCover(std::string& folder, std::string& file, TSettingLevel& folderLevel,
                    TSettingLevel& fileLevel) const;
  void ResolvePage(std::string& folder, std::string& file, TSettingLevel& folderLevel,
                   TSettingLevel& fileLevel) const;
  void ResolveArticle(std::string& folder, std::string& file, TSettingLevel& folderLevel,
                      TSettingLevel& fileLevel) const;
  void ResolveDestination(std::string& folder, std::string& file, TSettingLevel& folderLevel,
                          TSettingLevel& fileLevel) const;
  void ResolveLayoutCSS(std::string& folder, std::string& file, TSettingLevel& folderLevel,
                        TSettingLevel& fileLevel) const;
  void ResolveDesignCSS(std::string& folder, std::string& file, TSettingLevel& folderLevel,
                        TSettingLevel& fileLevel) const;

 private:
  // Empty text while the built-in location is selected (the tree is not touched), else ReadKey.
  std::string Value(const char* key) const;
};
