#include "settings/UIniFileReader.h"

#include <errno.h>

#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <optional>
#include <variant>

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserFolders.h"

TIniFileReader* IniReader = nullptr;

namespace {

// The common causes of a failed read or write, each with its message; any other cause has the
// last row's.
struct InOutCause {
  int errorCode;
  const char* key;
};
constexpr InOutCause kInOutCauses[] = {
    {ENOENT, "io_error_notfound"}, {EACCES, "io_error_denied"},     {EPERM, "io_error_denied"},
    {ENOSPC, "io_error_diskfull"}, {EDQUOT, "io_error_diskfull"},   {EROFS, "io_error_readonly"},
    {EISDIR, "io_error_isfolder"}, {ENOTDIR, "io_error_notfolder"}, {EFBIG, "io_error_toolarge"},
    {ELOOP, "io_error_loop"},      {0, "io_error_other"},
};

// A message without its text: the key and each argument in brackets.
std::string KeyAndArguments(const std::string& key, const std::vector<platform::FormatArg>& args) {
  std::string text = key;
  for (const platform::FormatArg& arg : args) {
    text += '[';
    text += std::holds_alternative<std::string>(arg) ? std::get<std::string>(arg)
                                                     : std::to_string(std::get<long long>(arg));
    text += ']';
  }
  return text;
}

// "\n" of the language file as a line break.
std::string LineBreaks(const std::string& text) {
  std::string broken;
  broken.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (platform::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      broken.append(text, i, 2);
      ++i;
    } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      broken += "\r\n";
      ++i;
    } else {
      broken += text[i];
    }
  }
  return broken;
}

// In the user's language, with the system's wording as the detail; nothing before the language
// file is read, or when it lacks the message, so that the system's wording and the path are the
// whole text.
std::string InOutErrorText(const std::string& path, int errorCode, const std::string& detail) {
  if (IniReader == nullptr) return std::string();
  const InOutCause* cause = kInOutCauses;
  while (cause->errorCode != 0 && cause->errorCode != errorCode) ++cause;
  if (!IniReader->LanguageFile->ReadValue("Message", cause->key)) return std::string();
  return IniReader->ReadMessage(cause->key, {platform::ShownPath(path), detail});
}

}  // namespace

TIniFileReader::TIniFileReader() : TIniFileReader(platform::NativeProgramFile()) {}

namespace {

// Without a home folder there are the program's settings alone.
std::string UserSettingsNative() {
  try {
    return platform::ProgramConfigFolder() + TIniFileReader::kSettingsFileName;
  } catch (const platform::EError&) {
    return std::string();
  }
}

// The administrator's settings for every user, kept in /etc so that an upgrade leaves them;
// PWB_SYSTEM_CONFIG_DIR names another folder, so that a test never reads the machine's.
std::string SystemSettingsNative() {
  const char* folder = std::getenv("PWB_SYSTEM_CONFIG_DIR");
  std::string native = folder != nullptr && folder[0] != '\0' ? folder : "/etc/PelorinWebBuilder";
  if (native.back() != '/') native += '/';
  return native + TIniFileReader::kSettingsFileName;
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, as the C library takes
// the language of messages.
std::string DesktopLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(variable); value != nullptr && value[0] != '\0')
      return value;
  return std::string();
}

}  // namespace

TIniFileReader::TIniFileReader(const std::string& nativeProgramFile) {
  // The settings name the code page, so the folder they lie in is found before it is known:
  // under UTF-8 a native path is a text of the code page as it is.
  platform::SetCodePage("UTF-8");
  AppDir = platform::ExtractFileDir(nativeProgramFile);
  userSettingsNative_ = UserSettingsNative();
  systemSettingsNative_ = SystemSettingsNative();
  OpenSettings(kSettingsFileName);
  // The code page is chosen before any other text is read.
  platform::SetCodePage(ReadSetting(ProgramSetting::CodePage));
  std::optional<std::string> programFile = platform::FromNativePathExact(nativeProgramFile);
  if (!programFile) {
    throw platform::EError("The program folder " + platform::FromNativePath(nativeProgramFile) +
                           " has characters that the code page " + platform::CodePage() +
                           " cannot hold. Move the program to another folder.");
  }
  AppDir = platform::ExtractFileDir(*programFile);
  ExeName = platform::ExtractFileName(*programFile);
  OpenSettings(SettingsFileName);
  const std::string lang = ReadSetting(ProgramSetting::Lang);
  OpenLanguage(lang.empty() ? DesktopLanguageFile() : lang);
  // Without the language file every caption and message would be the built-in one, and a FIFO
  // or folder would raise the error at each of them: one that is missing, unreadable or no file
  // is refused now, before any window shows, in the system's words since the language file has
  // none.
  std::string language;
  if (!platform::ReadWholeFile(LanguageFile->FileName(), language))
    throw platform::EInOutError(LanguageFile->FileName(), ENOENT);
  LoadVersionInfo("version.txt");
  platform::SetInOutErrorText(InOutErrorText);
}

void TIniFileReader::OpenSettings(const std::string& fileName) {
  SettingsFileName = fileName;
  SettingsFile = std::make_unique<platform::TIniFile>(AppDir + fileName);
  SystemSettingsFile =
      std::make_unique<platform::TIniFile>(platform::CodePagePath(systemSettingsNative_));
  // The user edits this file in the desktop's editor, which writes the locale's encoding.
  UserSettingsFile = std::make_unique<platform::TIniFile>(
      userSettingsNative_.empty() ? std::string() : platform::CodePagePath(userSettingsNative_),
      platform::TIniFile::Encoding::Utf8WhenValid);
}

void TIniFileReader::OpenLanguage(const std::string& fileName) {
  LanguageFileName = fileName;
  // No name is no file: the program folder itself is no language file.
  LanguageFile = std::make_unique<platform::TIniFile>(fileName.empty() ? "" : AppDir + fileName);
}

void TIniFileReader::LoadVersionInfo(const std::string& fileName) {
  std::string path = AppDir + fileName;
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) throw platform::EInOutError(path, ENOENT);
  VersionInfo.clear();
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    VersionInfo.push_back(bytes.substr(start, end - start));
    if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

std::string TIniFileReader::ProgramFolder() const { return platform::FromProgramText(AppDir); }

std::string TIniFileReader::SharedValue(const char* key) const {
  return SystemSettingsFile->ReadValue(kSettingsSection, key)
      .value_or(SettingsFile->ReadString(kSettingsSection, key, ""));
}

std::string TIniFileReader::ReadSetting(ProgramSetting setting) const {
  const ProgramSettingRow& row = ProgramSettingOf(setting);
  std::string value;
  {
    const platform::CodePageScope program(platform::ProgramCodePage());
    // A key that a file has wins over the files below it even when empty: an empty EditorPath in
    // the user's file asks for the desktop's editor whatever the others name.
    value = UserSettingsFile->ReadValue(kSettingsSection, row.key).value_or(SharedValue(row.key));
  }
  // Out of the program's code page into the one in force.
  return platform::FromProgramText(value.empty() ? row.defaultValue : value);
}

std::string TIniFileReader::EditableSettingsFile() const {
  std::string file;
  {
    const platform::CodePageScope program(platform::ProgramCodePage());
    file = ProgramSettingsFile();
  }
  return platform::FromProgramText(file);
}

std::string TIniFileReader::ProgramSettingsFile() const {
  const std::string defaults = AppDir + SettingsFileName;
  if (userSettingsNative_.empty()) return defaults;
  const std::string own = UserSettingsFile->FileName();
  if (platform::FileExists(own)) return own;
  const std::string system = SystemSettingsFile->FileName();
  // Every line a comment, so that the new file changes nothing until a key is taken in.
  std::string text;
  const std::string header =
      ReadMessage("main_settings_user_header",
                  {platform::ShownPath(platform::FileExists(system) ? system : defaults)});
  for (size_t start = 0; start <= header.size();) {
    size_t end = header.find("\r\n", start);
    if (end == std::string::npos) end = header.size();
    text += "; " + header.substr(start, end - start) + "\r\n";
    start = end + 2;
  }
  text += std::string("[") + kSettingsSection + "]\r\n";
  for (const ProgramSettingRow& row : ProgramSettings())
    text += std::string(";") + row.key + "=" + SharedValue(row.key) + "\r\n";
  // In the locale's encoding, which the desktop's editor reads it in.
  if (platform::LocaleIsUtf8()) {
    const QByteArray utf8 = platform::ToUnicode(text).toUtf8();
    text.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
  }
  platform::WriteWithFolders(userSettingsNative_, text);
  return own;
}

std::string TIniFileReader::UserEngineSettingsFile() const {
  const std::string setting = ReadSetting(ProgramSetting::EngineSetting);
  if (userSettingsNative_.empty() || setting.empty()) return std::string();
  return platform::ExtractFileDir(UserSettingsFile->FileName()) +
         platform::ExtractFileName(setting);
}

std::string TIniFileReader::EngineSettingsFile() const {
  if (ReadSetting(ProgramSetting::EngineSetting).empty()) return std::string();
  const std::string own = UserEngineSettingsFile();
  return !own.empty() && platform::FileExists(own) ? own
                                                   : ProgramFilePath(ProgramSetting::EngineSetting);
}

std::string TIniFileReader::EditableEngineSettingsFile() const {
  const std::string shipped = ProgramFilePath(ProgramSetting::EngineSetting);
  const std::string own = UserEngineSettingsFile();
  if (own.empty()) return shipped;
  if (platform::FileExists(own)) return own;
  // A missing shipped file leaves the copy to the editor's offer to create it.
  std::string bytes;
  if (platform::ReadWholeFile(shipped, bytes))
    platform::WriteWithFolders(platform::NativePath(own), bytes);
  return own;
}

std::string TIniFileReader::ProgramFilePath(ProgramSetting setting) const {
  return ProgramFolder() + ReadSetting(setting);
}

int TIniFileReader::Jobs() const { return JobsOf(ReadSetting(ProgramSetting::Jobs)).value_or(1); }

void TIniFileReader::TranslateForm(TranslatableForm& form) const {
  form.SetFormCaption(ReadCaption(form.FormName(), form.FormCaption()));
  for (int i = 0; i < form.ComponentCount(); ++i) {
    if (form.ComponentKind(i) == ComponentType::Other) continue;
    form.SetComponentCaption(i, ReadCaption(form.ComponentName(i), form.ComponentCaption(i)));
  }
}

std::string TIniFileReader::ReadCaption(const std::string& key,
                                        const std::string& defaultValue) const {
  std::optional<std::string> caption;
  {
    const platform::CodePageScope program(platform::ProgramCodePage());
    caption = LanguageFile->ReadValue("Caption", key);
  }
  return caption ? platform::FromProgramText(*caption) : defaultValue;
}

std::string TIniFileReader::ReadMessage(const std::string& key,
                                        const std::vector<platform::FormatArg>& args) const {
  std::optional<std::string> text;
  std::string broken;
  {
    // "\n" is found in the program's code page, where a second byte may be "\".
    const platform::CodePageScope program(platform::ProgramCodePage());
    text = LanguageFile->ReadValue("Message", key);
    if (text) broken = LineBreaks(*text);
  }
  broken = platform::FromProgramText(broken);
  // The language file is outside input: a message that it lacks, or whose placeholders do not fit
  // the arguments, still says what happened.
  if (!text) return KeyAndArguments(key, args);
  try {
    return platform::FormatText(broken, args);
  } catch (const platform::EFormatError&) {
    return KeyAndArguments(key, args);
  }
}

std::string TIniFileReader::ReadVersionInfo(const std::string& name) const {
  std::optional<std::string> value;
  {
    const platform::CodePageScope program(platform::ProgramCodePage());
    for (const std::string& line : VersionInfo) {
      const size_t equals = line.find('=');
      if (equals != std::string::npos && platform::SameText(line.substr(0, equals), name)) {
        value = line.substr(equals + 1);
        break;
      }
    }
  }
  return value ? platform::FromProgramText(*value) : std::string();
}

std::string DesktopLanguageFile() {
  return DesktopLanguage().starts_with("ja") ? "Japanese.lng" : "English.lng";
}

std::string MessageText(const std::string& key, const std::vector<platform::FormatArg>& args) {
  return IniReader != nullptr ? IniReader->ReadMessage(key, args) : KeyAndArguments(key, args);
}
