#include "external/URegReader.h"

#include <vector>

#include "external/UExecuter.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/ShellNotify.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

TRegReader* RegReader = nullptr;

namespace {

// Editor: the one that EditorPath names, none when it is empty (the desktop's text editor opens
// a kind of plain text anyway); EditorOrProgram: that one too, or this program's --edit, which
// opens the file in the desktop's text editor, when it is empty.
enum class Command { None, Program, Editor, EditorOrProgram };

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
     Command::EditorOrProgram},
    {".pmg", "PelorinMagazine", nullptr, Command::None, Command::None},
    {".wnb", "WenmoorScript", "Wenmoor Script", Command::Editor, Command::None},
};

// Values the desktop's shell reads for a class: no edit restrictions, and a document that opens
// in its own window.
constexpr std::int32_t kEditFlags = 0;
constexpr std::int32_t kBrowserFlags = 8;

std::string ProgramFile() {
  return IniReader->ProgramFolder() + platform::FromProgramText(IniReader->ExeName);
}

// What the user reads for an error: a store beyond a limit is told in the language's words.
std::string Reason(const platform::EError& error) {
  using platform::TRegistry;
  using TLimit = platform::ERegistryLimitError::TLimit;
  const auto* beyond = dynamic_cast<const platform::ERegistryLimitError*>(&error);
  if (beyond == nullptr) return error.what();
  const struct {
    TLimit limit;
    const char* message;
    long long maximum;
  } kLimits[] = {
      {TLimit::StoreBytes, "reg_error_storesize",
       static_cast<long long>(TRegistry::kMaxStoreBytes >> 20)},
      {TLimit::KeyDepth, "reg_error_keydepth", static_cast<long long>(TRegistry::kMaxKeyDepth)},
      {TLimit::Keys, "reg_error_keycount", static_cast<long long>(TRegistry::kMaxKeys)},
  };
  for (const auto& row : kLimits)
    if (row.limit == beyond->Limit())
      return MessageText(row.message, {platform::ShownPath(beyond->Path()), row.maximum});
  return error.what();
}

// The program or the editor in quotes, then the file in quotes.
std::string CommandText(Command command) {
  const std::string editor = IniReader->ReadSetting(ProgramSetting::EditorPath);
  if (command == Command::EditorOrProgram && editor.empty())
    return TExecuter::Quote(ProgramFile()) + " --edit " + TExecuter::Quote("%1");
  const std::string program =
      command == Command::Program ? ProgramFile() : TExecuter::ProgramPath(editor);
  return TExecuter::Quote(program) + " " + TExecuter::Quote("%1");
}

}  // namespace

bool TRegReader::Register() {
  try {
    // Read once: the keys are written one after another, and no other writer comes between.
    platform::TRegistry registry(registry_.StorePath(), platform::TStoreReading::Once);
    // A key that cannot be opened raises, so that no value goes into the key opened before it.
    auto open = [&registry](const std::string& key) { registry.OpenKey(key, true); };
    for (const FileType& type : kFileTypes) {
      if (type.description == nullptr) continue;
      const std::string classKey = type.classKey;
      open(type.extension);
      registry.WriteString("", classKey);
      // Every type is text, which the desktop's text editors open.
      registry.WriteString("PerceivedType", "text");
      open(classKey);
      registry.WriteString("", type.description);
      registry.WriteInteger("EditFlags", kEditFlags);
      registry.WriteInteger("BrowserFlags", kBrowserFlags);
      open(classKey + "\\shell");
      registry.WriteString("", "open");
      const std::pair<const char*, Command> verbs[] = {{"open", type.open}, {"edit", type.edit}};
      for (const auto& [verb, command] : verbs) {
        if (command == Command::None) continue;
        open(classKey + "\\shell\\" + verb);
        open(classKey + "\\shell\\" + verb + "\\command");
        registry.WriteString("", CommandText(command));
      }
      registry.CloseKey();
    }
    if (NotifyShell()) return true;
  } catch (const platform::EError& error) {
    throw platform::EError(MessageText("reg_error_register", {Reason(error)}));
  }
  platform::Ui().ShowMessage(MessageText("reg_stopped_register"));
  return false;
}

bool TRegReader::Unregister() {
  std::vector<std::string> failures;
  auto fail = [&](const platform::EError& error) {
    const std::string reason = Reason(error);
    for (const std::string& known : failures)
      if (known == reason) return;
    failures.push_back(reason);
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
  bool notified = true;
  try {
    notified = NotifyShell();
  } catch (const platform::EError& error) {
    fail(error);
  }
  if (!failures.empty()) {
    std::string text;
    for (const std::string& failure : failures) text += (text.empty() ? "" : "\r\n") + failure;
    platform::Ui().ShowMessage(MessageText("reg_error_unregister", {text}));
  }
  if (!notified) platform::Ui().ShowMessage(MessageText("reg_stopped_unregister"));
  return notified;
}

bool TRegReader::NotifyShell() {
  return platform::NotifyAssociationsChanged(
      registry_.StorePath(),
      {"pelorinwebbuilder", ProgramFile(), IniReader->ProgramFolder() + "PelorinWebBuilder.png"});
}
