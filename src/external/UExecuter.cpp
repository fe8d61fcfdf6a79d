#include "external/UExecuter.h"

#include <errno.h>

#include <chrono>
#include <cstring>
#include <optional>

#include "external/EngineOutput.h"
#include "external/RunLog.h"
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
          platform::NativePath(IniReader->ProgramFilePath(ProgramSetting::Engine))};
}

// A note on its own line after the output.
void AddNote(std::string& output, const std::string& note) {
  if (!output.empty()) output += "\r\n";
  output += note;
}

// The engine names files as the file system spells them, in UTF-8; output that is not UTF-8
// (texts of documents that it quotes) is in the code page.
std::string OutputText(const std::string& output) {
  const std::optional<QString> utf8 = Utf8Output(output);
  return utf8 ? platform::FromUnicode(*utf8) : output;
}

// Why the program could not be started, as the language file words it.
std::string StartFailureReason(const std::string& program, int errorCode) {
  struct Reason {
    platform::StartFailure failure;
    const char* key;
  };
  static constexpr Reason kReasons[] = {
      {platform::StartFailure::NotFound, "exec_reason_notfound"},
      {platform::StartFailure::NotExecutable, "exec_reason_notexecutable"},
      {platform::StartFailure::Denied, "exec_reason_denied"},
  };
  const platform::StartFailure failure = platform::StartFailureOf(program, errorCode);
  for (const Reason& reason : kReasons)
    if (reason.failure == failure) return MessageText(reason.key);
  return MessageText("exec_reason_other",
                     {static_cast<long long>(errorCode), std::string(std::strerror(errorCode))});
}

// The program (native), the setting that names it and why it could not be started.
std::string ProgramNotStartedText(const std::string& program, int errorCode,
                                  ProgramSetting setting) {
  return MessageText("exec_error_program",
                     {platform::ShownPath(platform::FromNativePath(program)),
                      StartFailureReason(program, errorCode), ProgramSettingOf(setting).key,
                      std::string(TIniFileReader::kSettingsFileName)});
}

// The message for an editor that the shell could not start, other than one not found; a result
// that tells no reason keeps its code.
std::string EditorFailureText(const std::string& editor, int result) {
  struct Cause {
    int result;
    int errorCode;
  };
  static constexpr Cause kCauses[] = {{platform::kShellPathNotFound, ENOTDIR},
                                      {platform::kShellAccessDenied, EACCES},
                                      {platform::kShellBadFormat, ENOEXEC}};
  for (const Cause& cause : kCauses)
    if (cause.result == result)
      return ProgramNotStartedText(platform::NativePath(TExecuter::ProgramPath(editor)),
                                   cause.errorCode, ProgramSetting::EditorPath);
  return MessageText("exec_error_noexecute", {static_cast<long long>(result)});
}

// RunCommand's result and output for a run of `command`, whose program PerlPath names.
int CommandResult(const platform::ProcessRun& run, const std::vector<std::string>& command,
                  std::string& output) {
  if (run.outcome == platform::ProcessRun::Outcome::NoPipe) {
    output = MessageText("exec_error_failpipe");
    return kNotRun;
  }
  if (run.outcome == platform::ProcessRun::Outcome::NotStarted) {
    output = ProgramNotStartedText(command.empty() ? std::string() : command.front(), run.errorCode,
                                   ProgramSetting::PerlPath);
    return kNotRun;
  }
  if (run.printed) output = OutputText(run.output);
  // What the user reads must not pass for the whole output, nor a crash for a plain failure.
  if (run.cut) AddNote(output, MessageText("exec_note_cut"));
  if (run.signal != 0)
    AddNote(output, MessageText("exec_note_signal", {static_cast<long long>(run.signal)}));
  return run.exitCode;
}

void ReportHandOver(int result, const std::string& target) {
  if (result == platform::kShellFileNotFound) {
    ShowMessage("exec_error_filenotfound", {platform::ShownPath(target)});
  } else if (result == platform::kShellNoAssociation) {
    ShowMessage("exec_error_noopener", {platform::ShownPath(target)});
  } else if (result == platform::kShellOpenerFailed) {
    ShowMessage("exec_error_openerfailed", {platform::ShownPath(target)});
  } else if (!platform::ShellSucceeded(result)) {
    ShowMessage("exec_error_notexecute", {static_cast<long long>(result)});
  }
}

// Reports the outcome that a hand-over gives later.
platform::ShellDone LaterReport(const std::string& target) {
  return [target](int later) {
    // Comes from the event loop, so no error may leave it.
    platform::Guarded([&] {
      if (IniReader != nullptr) ReportHandOver(later, target);
    });
  };
}

// With the desktop's editor for plain text.
void EditWithDesktopEditor(const std::string& path) {
  std::string failure;
  const int result = platform::OpenWithTextEditor(path, LaterReport(path), failure);
  // Neither a desktop editor nor xdg-open: naming an editor in the settings is what is left.
  if (result == platform::kShellNoAssociation) {
    ShowMessage("exec_error_noeditor");
  } else if (!failure.empty()) {
    ShowMessage("exec_error_desktopeditor", {failure});
  } else {
    ReportHandOver(result, path);
  }
}

// The message for an engine script that is not there, or nothing: the interpreter would start
// and only say in its own words that it found no script.
std::string MissingEngineText() {
  const std::string script = IniReader->ProgramFilePath(ProgramSetting::Engine);
  if (platform::FileExists(script)) return std::string();
  return MessageText("exec_error_noengine",
                     {platform::ShownPath(script), ProgramSettingOf(ProgramSetting::Engine).key,
                      std::string(TIniFileReader::kSettingsFileName)});
}

// A failure of a magazine in a run of every magazine names the magazine.
std::string JobText(const EngineJob& job, const std::string& text) {
  return job.everyMagazine ? MessageText("exec_error_magazine", {job.magazine, text}) : text;
}

}  // namespace

void TExecuter::EditFile(const std::string& path) const {
  std::string editor = IniReader->ReadSetting(ProgramSetting::EditorPath);
  if (!platform::FileExists(path)) {
    if (!platform::Ui().AskYesNo(
            MessageText("exec_title_filenotfound"),
            MessageText("exec_error_filenotfound", {platform::ShownPath(path)}))) {
      return;
    }
    platform::CreateEmptyFile(path);
  }
  if (editor.empty()) {
    EditWithDesktopEditor(path);
    return;
  }
  int result = platform::StartProgram(ProgramPath(editor), path);
  if (platform::ShellSucceeded(result)) return;
  // The file is there by now, so what was not found is the editor.
  if (result == platform::kShellFileNotFound) {
    ShowMessage("exec_error_editornotfound",
                {platform::ShownPath(editor), std::string(TIniFileReader::kSettingsFileName)});
  } else {
    platform::Ui().ShowMessage(EditorFailureText(editor, result));
  }
}

void TExecuter::EditProgramSettings(const std::string& path) const {
  const std::string editor = IniReader->ReadSetting(ProgramSetting::EditorPath);
  if (!editor.empty()) {
    const int result = platform::StartProgram(ProgramPath(editor), path);
    if (platform::ShellSucceeded(result)) return;
    if (result != platform::kShellFileNotFound) {
      platform::Ui().ShowMessage(EditorFailureText(editor, result));
      return;
    }
  }
  EditWithDesktopEditor(path);
}

void TExecuter::OpenDocument(const std::string& target) const {
  ReportHandOver(platform::OpenWithDefaultHandler(target, LaterReport(target)), target);
}

TExecuter::EngineSettings TExecuter::ReadEngineSettings() const {
  EngineSettings settings{IniReader->ReadSetting(ProgramSetting::PerlPath), {}, {}, {}};
  if (!settings.perlPath.empty()) settings.command = EngineCommand(settings.perlPath);
  settings.missingEngine = MissingEngineText();
  // The shipped file stays as it was installed; the engine reads the user's copy instead.
  const std::string own = IniReader->UserEngineSettingsFile();
  if (!own.empty() && platform::FileExists(own))
    settings.environment.push_back(std::string(kEngineSettingsVariable) + "=" +
                                   platform::NativePath(own));
  return settings;
}

std::string TExecuter::Prepare(const EngineJob& job, EngineRun& logged) const {
  return Prepare(job, logged, ReadEngineSettings());
}

std::string TExecuter::Prepare(const EngineJob& job, EngineRun& logged,
                               const EngineSettings& settings) const {
  if (settings.perlPath.empty()) return MessageText("exec_error_noperl");
  for (const std::string* required : {&job.workingDir, &job.dictionary, &job.cover, &job.page,
                                      &job.article, &job.destination, &job.location}) {
    if (required->empty()) return MessageText("exec_error_shortargs");
  }
  if (job.layoutCss.empty() && !job.designCss.empty()) return MessageText("exec_error_shortargs");
  if (!settings.missingEngine.empty()) return settings.missingEngine;

  // The paths that the engine opens turn native. The location name and the style sheet names
  // are texts that the engine writes into its pages, so they stay bytes of the code page.
  logged.magazine = job.magazine;
  logged.magazineFile = job.magazineFile;
  logged.location = job.location;
  logged.argv = settings.command;
  for (const std::string* path :
       {&job.dictionary, &job.cover, &job.page, &job.article, &job.destination}) {
    logged.argv.push_back(platform::NativePath(*path));
  }
  logged.argv.push_back(job.location);
  logged.argv.push_back(job.layoutCss);
  logged.argv.push_back(job.designCss);
  logged.workingDir = platform::NativePath(job.workingDir);
  logged.environment = settings.environment;
  logged.started = std::chrono::system_clock::now();
  return std::string();
}

EngineResult TExecuter::Record(const EngineJob& job, EngineRun logged, platform::ProcessRun run,
                               RunLog::Room room) const {
  logged.seconds = run.seconds;
  std::string output;
  const int result = CommandResult(run, logged.argv, output);
  logged.exitCode = result;
  logged.signal = run.signal;
  logged.printedBytes = run.printedBytes;
  logged.end = run.outcome != platform::ProcessRun::Outcome::Ended ? EngineRun::End::NotStarted
               : run.stopped                                       ? EngineRun::End::Stopped
                                                                   : EngineRun::End::Exited;
  logged.output = logged.end == EngineRun::End::NotStarted ? output : std::move(run.log);
  const EngineRun::End end = logged.end;
  EngineRunLog().Add(std::move(logged), std::move(room));

  // A stopped run is never reported as built, whatever its exit code. Only a run of every
  // magazine has later magazines that the stop kept from starting.
  if (end == EngineRun::End::Stopped) {
    ShowMessage(job.everyMagazine ? "exec_stopped" : "exec_stopped_one",
                {job.magazine.empty() ? job.destination : job.magazine});
    return EngineResult::Stopped;
  }
  if (result == 0) return EngineResult::Built;
  // The engine's own report only of an engine that ran: one that never started has its reason.
  platform::Ui().ShowRunFailure(JobText(job, end == EngineRun::End::NotStarted
                                                 ? output
                                                 : MessageText("exec_error_emessage", {output})));
  return EngineResult::Failed;
}

EngineResult TExecuter::Build(const EngineJob& job, const platform::FileLock* pageLock) const {
  EngineRun logged;
  const std::string refusal = Prepare(job, logged);
  if (!refusal.empty()) {
    platform::Ui().ShowMessage(JobText(job, refusal));
    return EngineResult::Failed;
  }
  RunLog::Room room = EngineRunLog().MakeRoom();
  platform::ProcessRun run = platform::RunProcess(logged.argv, logged.workingDir, room.Bytes(),
                                                  pageLock, logged.environment);
  return Record(job, std::move(logged), std::move(run), std::move(room));
}

std::unique_ptr<EngineStart> TExecuter::Start(const EngineJob& job,
                                              const platform::FileLock* pageLock) const {
  auto started = std::make_unique<EngineStart>();
  started->job = job;
  started->refusal = Prepare(job, started->logged);
  if (!started->refusal.empty()) return started;
  started->room = EngineRunLog().MakeRoom();
  started->process = platform::StartProcess(started->logged.argv, started->logged.workingDir,
                                            started->room.Bytes(), started->failure, pageLock,
                                            started->logged.environment);
  return started;
}

EngineResult TExecuter::Finish(EngineStart& started) const {
  if (!started.refusal.empty()) {
    platform::Ui().ShowMessage(JobText(started.job, started.refusal));
    return EngineResult::Failed;
  }
  platform::ProcessRun run = started.process ? started.process->Finish() : started.failure;
  started.process.reset();
  return Record(started.job, std::move(started.logged), std::move(run), std::move(started.room));
}

bool TExecuter::RunEngine(const std::string& workingDir, const std::string& dictionary,
                          const std::string& cover, const std::string& page,
                          const std::string& article, const std::string& destination,
                          const std::string& location, const std::string& layoutCss,
                          const std::string& designCss) const {
  return Build({"", "", workingDir, dictionary, cover, page, article, destination, location,
                layoutCss, designCss}) == EngineResult::Built;
}

std::string TExecuter::GetEngineVersion() const {
  std::string perlPath = IniReader->ReadSetting(ProgramSetting::PerlPath);
  if (perlPath.empty()) {
    ShowMessage("exec_error_noperl");
    return std::string();
  }
  if (std::string missing = MissingEngineText(); !missing.empty()) return missing;
  std::vector<std::string> argv = EngineCommand(perlPath);
  argv.push_back("-version");
  std::string output;
  RunCommand(output, argv, IniReader->ProgramFolder());
  return output;
}

int TExecuter::RunCommand(std::string& output, const std::vector<std::string>& command,
                          const std::string& workingDir) const {
  return CommandResult(platform::RunProcess(command, platform::NativePath(workingDir)), command,
                       output);
}

// Never against the folder the program is started in, which is a library's for an engine run.
std::string TExecuter::ProgramPath(const std::string& setting) {
  const std::string shown = platform::ShownPath(setting);
  if (shown.find('/') == std::string::npos || shown.front() == '/') return setting;
  return IniReader->ProgramFolder() + setting;
}

std::string TExecuter::Quote(const std::string& text) { return "\"" + text + "\""; }
