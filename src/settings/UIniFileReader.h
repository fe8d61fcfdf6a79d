#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "platform/MessageFormat.h"
#include "settings/ProgramSettings.h"
#include "settings/TranslatableForm.h"

// Their texts are bytes of the program's code page, handed out as texts of the code page in force
// (the open library's).
// The program's settings file, its language file and its version file, all beside the program;
// the administrator's settings file for every user, whose keys override those of the program's
// one by one; and the user's own settings file, whose keys override both.
class TIniFileReader {
 public:
  // Reads the files beside the running program.
  TIniFileReader();
  // Reads the files beside the given program file, a native path (tests use a temporary program
  // folder). Raises platform::EError when the code page of the settings cannot hold the path or
  // the user's settings file, and platform::EInOutError when Lang names a language file that is
  // missing, unreadable or no file.
  explicit TIniFileReader(const std::string& nativeProgramFile);

  void OpenSettings(const std::string& fileName);
  void OpenLanguage(const std::string& fileName);
  // Raises the file-open error when the version file is missing or unreadable.
  void LoadVersionInfo(const std::string& fileName);

  // The value as written in the user's settings file, else in the administrator's, else in the
  // program's; the setting's default when the one that has the key leaves it empty, or none has
  // it. An empty Lang is the desktop's language (DesktopLanguageFile) when the reader starts.
  std::string ReadSetting(ProgramSetting setting) const;
  // The file that "Edit builder settings" opens: the user's settings file, written first as a
  // commented copy of the keys for every user when it is missing, in UTF-8 under a UTF-8 locale;
  // the program's own file when no home folder is known. Raises platform::EInOutError when it
  // cannot be written.
  std::string EditableSettingsFile() const;
  // The program folder, ending in its delimiter, as a text of the code page in force.
  std::string ProgramFolder() const;
  // The user's own copy of the engine's settings file that EngineSetting names: the same file
  // name in the user's configuration folder, whether it is there or not; empty when no home
  // folder is known or EngineSetting is empty.
  std::string UserEngineSettingsFile() const;
  // The engine's settings file that the engine reads: the user's copy when it is there, else the
  // one that EngineSetting names; empty when EngineSetting is empty.
  std::string EngineSettingsFile() const;
  // The file that "Edit engine settings" opens: the user's copy, first written as a copy of the
  // shipped file byte for byte when that is there and the copy is not; the shipped file when
  // there is no user's copy to be had. Raises platform::EInOutError when it cannot be written.
  std::string EditableEngineSettingsFile() const;
  // A setting that names a file in the program folder, as a path.
  std::string ProgramFilePath(ProgramSetting setting) const;
  // How many engines a run of every magazine starts at once: 1 for a value that is no number.
  int Jobs() const;
  void TranslateForm(TranslatableForm& form) const;
  std::string ReadCaption(const std::string& key, const std::string& defaultValue) const;
  // The message with its placeholders filled in and "\n" as a line break. One that the language
  // file lacks, or whose placeholders do not fit the arguments, is the key and each argument in
  // brackets: the file is outside input, and no text of it may fail the caller.
  std::string ReadMessage(const std::string& key,
                          const std::vector<platform::FormatArg>& args = {}) const;
  std::string ReadVersionInfo(const std::string& name) const;

  std::string SettingsFileName;
  std::string LanguageFileName;
  std::unique_ptr<platform::TIniFile> SettingsFile;
  // /etc/PelorinWebBuilder/PelorinWebBuilder.ini, or the file in $PWB_SYSTEM_CONFIG_DIR.
  std::unique_ptr<platform::TIniFile> SystemSettingsFile;
  // In the user's configuration folder; a file at an empty path when no home folder is known.
  // Read as UTF-8 when it is valid UTF-8 beyond ASCII, else in the code page.
  std::unique_ptr<platform::TIniFile> UserSettingsFile;
  std::unique_ptr<platform::TIniFile> LanguageFile;
  std::vector<std::string> VersionInfo;
  // In the program's code page: ProgramFolder for a text of the code page in force.
  std::string AppDir;
  std::string ExeName;

  static constexpr const char* kSettingsSection = "PelorinWebBuilder";
  static constexpr const char* kSettingsFileName = "PelorinWebBuilder.ini";

 private:
  // EditableSettingsFile in the program's code page.
  std::string ProgramSettingsFile() const;
  // The administrator's value of the key, else the program's; empty when neither has it.
  std::string SharedValue(const char* key) const;

  // Native; empty when no home folder is known.
  std::string userSettingsNative_;
  std::string systemSettingsNative_;
};

// The language file of the desktop's language, for an empty Lang: Japanese.lng when the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty begins with "ja", else English.lng.
std::string DesktopLanguageFile();

// The one reader, created when the main window is first shown.
extern TIniFileReader* IniReader;

// The message from IniReader's language file. Programs that read documents without a program
// folder (the fuzz and benchmark programs) have no reader: they get the key and each argument in
// brackets, as for a message that the file lacks, so that an error still says what happened.
std::string MessageText(const std::string& key, const std::vector<platform::FormatArg>& args = {});
