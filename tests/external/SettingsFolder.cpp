/*
 * Builds a program folder on disk and points the global IniReader at a reader over it, so settings
 * code under test reads these files.
 */
#include "SettingsFolder.h"

#include <filesystem>

SettingsFolder::SettingsFolder() {
  // The settings and language files are in place before the reader is created.
  WriteSettings({});
  Install("language.ini", "language.ini");
  folder_.Write("version.txt", "appliname=test\r\n");
  reader_ = std::make_unique<TIniFileReader>(Dir() + "PelorinWebBuilder");
  IniReader = reader_.get();
}

// The body runs before reader_ is freed, so IniReader does not dangle.
SettingsFolder::~SettingsFolder() { IniReader = nullptr; }

void SettingsFolder::WriteSettings(const std::map<std::string, std::string>& settings) const {
  std::string text = "[PelorinWebBuilder]\r\nLang=language.ini\r\n";
  for (const auto& [key, value] : settings) text += key + "=" + value + "\r\n";
  folder_.Write("PelorinWebBuilder.ini", text);
}

std::string SettingsFolder::Install(const std::string& dataName,
                                    const std::string& relative) const {
  std::string path = folder_.Write(relative, ReadBytes(PWB_TEST_DATA "/external/" + dataName));
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}
