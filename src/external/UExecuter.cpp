#include "external/UExecuter.h"

#include <QStringDecoder>

#include "platform/CodePage.h"
#include "platform/ErrorReport.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

TExecuter* Executer = nullptr;

namespace {

// The result of a command whose pipe or process could not be made.
constexpr int kNotRun = 99;

void ShowMessage(const std::string& key, const std::vector<platform::FormatArg>& args = {}) {
  platform::Ui().ShowMessage(MessageText(key, args));
}

// The interpreter and the engine script, with which every engine command begins, native.
std::vector<std::string> EngineCommand(const std::string& perlPath) {
  return {platform::NativePath(TExecuter::ProgramPath(perlPath)),
          platform::NativePath(IniReader->AppDir + IniReader->ReadSetting("Engine"))};
}

// A note on its own line after the output.
void AddNote(std::string& output, const std::string& note) {
  if (!output.empty()) output += "\r\n";
  output += note;
}

// The length of the text without a UTF-8 character that its end cuts off.
std::size_t WithoutCutCharacter(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if (byte < 0x80) break;
    if (byte >= 0xC0) {
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      return length > back ? text.size() - back : text.size();
    }
  }
  return text.size();
}

// The engine names files as the file system spells them, in UTF-8; output that is not UTF-8
// (texts of documents that it quotes) is in the code page.
std::string OutputText(const std::string& output) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text =
      utf8(QByteArrayView(output.data(), static_cast<qsizetype>(WithoutCutCharacter(output))));
  return utf8.hasError() ? output : platform::FromUnicode(text);
}

}  // namespace

void TExecuter::EditFile(const std::string& path) const {
  std::string editor = IniReader->ReadSetting("EditorPath");
  if (editor.empty()) {
    ShowMessage("exec_error_noeditor");
    return;
  }
  if (!platform::FileExists(path)) {
    if (!platform::Ui().AskYesNo(
            MessageText("exec_title_filenotfound"),
            MessageText("exec_error_filenotfound", {platform::ShownPath(path)}))) {
      return;
    }
    platform::CreateEmptyFile(path);
  }
  int result = platform::StartProgram(ProgramPath(editor), path);
  if (platform::ShellSucceeded(result)) return;
  // The file is there by now, so what was not found is the editor.
  if (result == platform::kShellFileNotFound) {
    ShowMessage("exec_error_editornotfound",
                {platform::ShownPath(editor), std::string(TIniFileReader::kSettingsFileName)});
  } else {
    ShowMessage("exec_error_noexecute", {static_cast<long long>(result)});
  }
}

void TExecuter::EditProgramSettings(const std::string& path) const {
  const std::string editor = IniReader->ReadSetting("EditorPath");
  if (!editor.empty()) {
    const int result = platform::StartProgram(ProgramPath(editor), path);
    if (platform::ShellSucceeded(result)) return;
    if (result != platform::kShellFileNotFound) {
      ShowMessage("exec_error_noexecute", {static_cast<long long>(result)});
      return;
    }
  }
  OpenDocument(path);
}

void TExecuter::OpenDocument(const std::string& target) const {
  auto report = [](int result) {
    if (!platform::ShellSucceeded(result)) {
      ShowMessage("exec_error_notexecute", {static_cast<long long>(result)});
    }
  };
  int result = platform::OpenWithDefaultHandler(target, [report](int later) {
    // Comes from the event loop, so no error may leave it.
    platform::Guarded([&] {
      if (IniReader != nullptr) report(later);
    });
  });
  report(result);
}

bool TExecuter::RunEngine(const std::string& workingDir, const std::string& dictionary,
                          const std::string& cover, const std::string& page,
                          const std::string& article, const std::string& destination,
                          const std::string& location, const std::string& layoutCss,
                          const std::string& designCss) const {
  std::string perlPath = IniReader->ReadSetting("PerlPath");
  if (perlPath.empty()) {
    ShowMessage("exec_error_noperl");
    return false;
  }
  for (const std::string* required :
       {&workingDir, &dictionary, &cover, &page, &article, &destination, &location}) {
    if (required->empty()) {
      ShowMessage("exec_error_shortargs");
      return false;
    }
  }
  if (layoutCss.empty() && !designCss.empty()) {
    ShowMessage("exec_error_shortargs");
    return false;
  }

  // The paths that the engine opens turn native. The location name and the style sheet names
  // are texts that the engine writes into its pages, so they stay bytes of the code page.
  std::vector<std::string> argv = EngineCommand(perlPath);
  for (const std::string* path : {&dictionary, &cover, &page, &article, &destination}) {
    argv.push_back(platform::NativePath(*path));
  }
  argv.push_back(location);
  argv.push_back(layoutCss);
  argv.push_back(designCss);

  std::string output;
  if (RunCommand(output, argv, workingDir) == 0) return true;
  ShowMessage("exec_error_emessage", {output});
  return false;
}

std::string TExecuter::GetEngineVersion() const {
  std::string perlPath = IniReader->ReadSetting("PerlPath");
  if (perlPath.empty()) {
    ShowMessage("exec_error_noperl");
    return std::string();
  }
  std::vector<std::string> argv = EngineCommand(perlPath);
  argv.push_back("-version");
  std::string output;
  RunCommand(output, argv, IniReader->AppDir);
  return output;
}

int TExecuter::RunCommand(std::string& output, const std::vector<std::string>& command,
                          const std::string& workingDir) const {
  platform::ProcessRun run = platform::RunProcess(command, platform::NativePath(workingDir));
  if (run.outcome == platform::ProcessRun::Outcome::NoPipe) {
    output = MessageText("exec_error_failpipe");
    return kNotRun;
  }
  if (run.outcome == platform::ProcessRun::Outcome::NotStarted) {
    output = MessageText("exec_error_notexecute", {static_cast<long long>(run.errorCode)});
    return kNotRun;
  }
  if (run.printed) output = OutputText(run.output);
  // What the user reads must not pass for the whole output, nor a crash for a plain failure.
  if (run.cut) AddNote(output, MessageText("exec_note_cut"));
  if (run.signal != 0)
    AddNote(output, MessageText("exec_note_signal", {static_cast<long long>(run.signal)}));
  return run.exitCode;
}

// Never against the folder the program is started in, which is a library's for an engine run.
std::string TExecuter::ProgramPath(const std::string& setting) {
  const std::string shown = platform::ShownPath(setting);
  if (shown.find('/') == std::string::npos || shown.front() == '/') return setting;
  return IniReader->AppDir + setting;
}

std::string TExecuter::Quote(const std::string& text) { return "\"" + text + "\""; }
