#include "external/URegReader.h"

#include <vector>

#include "external/UExecuter.h"
#include "platform/ShellNotify.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

TRegReader* RegReader = nullptr;

namespace {

enum class Command { None, Program, Editor };

// The program's file types: each one's extension and class key are written in this order and
// deleted in this order. A type without description is only deleted: another installation may
// have left it.
struct FileType {
  const char* extension;
  const char* classKey;
  const char* description;
  Command open;
  Command edit;
};
constexpr FileType kFileTypes[] = {
    {".plb", "PelorinLibrary", "Pelorin Web Builder Library File", Command::Program,
     Command::Editor},
    {".pmg", "PelorinMagazine", nullptr, Command::None, Command::None},
    {".wnb", "WenmoorScript", "Wenmoor Script", Command::Editor, Command::None},
};

// Values the desktop's shell reads for a class: no edit restrictions, and a document that opens
// in its own window.
constexpr std::int32_t kEditFlags = 0;
constexpr std::int32_t kBrowserFlags = 8;

std::string ProgramFile() { return IniReader->AppDir + IniReader->ExeName; }

// The program or the editor in quotes, then the file in quotes.
std::string CommandText(Command command) {
  const std::string program =
      command == Command::Program
          ? ProgramFile()
          : TExecuter::ProgramPath(IniReader->ReadSetting(ProgramSetting::EditorPath));
  return TExecuter::Quote(program) + " " + TExecuter::Quote("%1");
}

}  // namespace

void TRegReader::Register() {
  // A key that cannot be opened raises, so that no value goes into the key opened before it.
  auto open = [this](const std::string& key) { registry_.OpenKey(key, true); };
  try {
    for (const FileType& type : kFileTypes) {
      if (type.description == nullptr) continue;
      const std::string classKey = type.classKey;
      open(type.extension);
      registry_.WriteString("", classKey);
      open(classKey);
      registry_.WriteString("", type.description);
      registry_.WriteInteger("EditFlags", kEditFlags);
      registry_.WriteInteger("BrowserFlags", kBrowserFlags);
      open(classKey + "\\shell");
      registry_.WriteString("", "open");
      const std::pair<const char*, Command> verbs[] = {{"open", type.open}, {"edit", type.edit}};
      for (const auto& [verb, command] : verbs) {
        if (command == Command::None) continue;
        open(classKey + "\\shell\\" + verb);
        open(classKey + "\\shell\\" + verb + "\\command");
        registry_.WriteString("", CommandText(command));
      }
      registry_.CloseKey();
    }
    NotifyShell();
  } catch (const platform::EError& error) {
    registry_.CloseKey();
    throw platform::EError(MessageText("reg_error_register", {std::string(error.what())}));
  }
}

void TRegReader::Unregister() {
  std::vector<std::string> failures;
  auto fail = [&](const platform::EError& error) {
    for (const std::string& known : failures)
      if (known == error.what()) return;
    failures.push_back(error.what());
  };
  for (const FileType& type : kFileTypes) {
    for (const char* key : {type.extension, type.classKey}) {
      try {
        if (registry_.KeyExists(key)) registry_.DeleteKey(key);
      } catch (const platform::EError& error) {
        fail(error);
      }
    }
  }
  try {
    NotifyShell();
  } catch (const platform::EError& error) {
    fail(error);
  }
  if (failures.empty()) return;
  std::string text;
  for (const std::string& failure : failures) text += (text.empty() ? "" : "\r\n") + failure;
  platform::Ui().ShowMessage(MessageText("reg_error_unregister", {text}));
}

void TRegReader::NotifyShell() {
  platform::NotifyAssociationsChanged(
      registry_.StorePath(),
      {"pelorinwebbuilder", ProgramFile(), IniReader->AppDir + "PelorinWebBuilder.png"});
}
