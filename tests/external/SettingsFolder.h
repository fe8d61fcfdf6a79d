#pragma once

#include <map>
#include <memory>
#include <string>

#include "TempDir.h"
#include "settings/UIniFileReader.h"

// A temporary program folder whose settings reader is IniReader for this object's lifetime. Its
// message texts show the key and the arguments, such as "notexecute[2]".
class SettingsFolder {
 public:
  SettingsFolder();
  ~SettingsFolder();
  SettingsFolder(const SettingsFolder&) = delete;
  SettingsFolder& operator=(const SettingsFolder&) = delete;

  const std::string& Dir() const { return folder_.Path(); }
  // Rewrites the settings file; the reader sees it at the next read.
  void WriteSettings(const std::map<std::string, std::string>& settings) const;
  // Copies a file of the test data below the folder as an executable; returns its full path.
  std::string Install(const std::string& dataName, const std::string& relative) const;
  std::string Write(const std::string& relative, const std::string& bytes) const {
    return folder_.Write(relative, bytes);
  }

 private:
  TempDir folder_;
  std::unique_ptr<TIniFileReader> reader_;
};
