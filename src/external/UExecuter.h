#pragma once

#include <memory>
#include <string>
#include <vector>

#include "external/RunLog.h"
#include "platform/Process.h"

// An engine run for one magazine: what the run log names it by, and the texts of RunEngine.
struct EngineJob {
  std::string magazine;
  std::string magazineFile;
  std::string workingDir;
  std::string dictionary;
  std::string cover;
  std::string page;
  std::string article;
  std::string destination;
  std::string location;
  std::string layoutCss;
  std::string designCss;
  // Part of a run of every magazine: its messages name the magazine, and a stop of it also
  // keeps every later magazine from starting.
  bool everyMagazine = false;
};

// UpToDate: a build of what changed left it out, since nothing it depends on changed.
enum class EngineResult { Built, Failed, Stopped, UpToDate };

// An engine run begun by TExecuter::Start and reported by TExecuter::Finish.
struct EngineStart {
  EngineJob job;
  // The message of the check that refused the job; empty when it was started.
  std::string refusal;
  EngineRun logged;
  // Its part of the log's budget; it outlives the process, whose buffer it stands for.
  RunLog::Room room;
  // Null when refused, or when it could not be started (`failure` says why).
  std::unique_ptr<platform::RunningProcess> process;
  platform::ProcessRun failure;

  bool Done() const { return !process || process->Done(); }
};

// Starts the engine, the user's editor and the desktop's default handlers, and reports every
// failure itself through the message service.
class TExecuter {
 public:
  // Opens the file in the editor named by "EditorPath", offering to create a missing file. A
  // relative EditorPath or PerlPath with a folder lies in the program folder; a bare name is
  // found through PATH. An empty EditorPath is the desktop's editor for plain text.
  void EditFile(const std::string& path) const;
  // The program's own settings file in the editor; when EditorPath is empty or names no program,
  // in the desktop's editor for plain text, so that the setting can always be made.
  void EditProgramSettings(const std::string& path) const;
  // Opens a file, folder or address with the desktop's default handler.
  void OpenDocument(const std::string& target) const;
  // Checks the job's texts, runs the engine, logs the run and reports a failure or a stop. The
  // engine holds the page's lock too, when there is one, so that the lock lasts as long as the
  // engine, also past this program's end.
  EngineResult Build(const EngineJob& job, const platform::FileLock* pageLock = nullptr) const;
  // The same in two steps, for runs side by side: Start checks and starts, and tells nothing;
  // Finish waits for the end, logs the run and reports as Build does.
  std::unique_ptr<EngineStart> Start(const EngineJob& job,
                                     const platform::FileLock* pageLock = nullptr) const;
  EngineResult Finish(EngineStart& started) const;
  // True when the engine ran and exited with 0.
  bool RunEngine(const std::string& workingDir, const std::string& dictionary,
                 const std::string& cover, const std::string& page, const std::string& article,
                 const std::string& destination, const std::string& location,
                 const std::string& layoutCss, const std::string& designCss) const;
  // What the engine prints for "-version", a failure text (also for an engine script that is not
  // there), or empty when no interpreter is set.
  std::string GetEngineVersion() const;
  // Runs the argument vector (program first, each item as the process receives it) in the
  // working directory and returns its exit code, or 99 when it could not be started; `output`
  // gets what it printed (at most 4095 bytes, up to the first zero byte; valid UTF-8 as UTF-8)
  // or the failure text, and is left alone when nothing was printed. Every command run here
  // begins with the interpreter, so a program that cannot be started is named as PerlPath's. Output
  // that was cut, and the signal that ended the process, are noted on lines of their own after it.
  int RunCommand(std::string& output, const std::vector<std::string>& command,
                 const std::string& workingDir) const;
  // A program that the settings name: a path with a folder is relative to the program folder,
  // like every path of the settings; a bare name stays, to be found through PATH when it starts.
  static std::string ProgramPath(const std::string& setting);
  // The text between double quotes, unchanged inside; for command texts written as one string.
  static std::string Quote(const std::string& text);
  // The interpreter setting and the command every engine run begins with, as the settings file
  // says now, and the message for an engine script that is not there (empty when it is); the
  // environment every run gets: kEngineSettingsVariable naming the user's copy of the engine's
  // settings when there is one.
  struct EngineSettings {
    std::string perlPath;
    std::vector<std::string> command;
    std::string missingEngine;
    std::vector<std::string> environment;
  };
  static constexpr const char* kEngineSettingsVariable = "PWB_ENGINE_SETTINGS";
  EngineSettings ReadEngineSettings() const;
  // The run's argument vector and working folder in `logged`, or the message of the check that
  // refuses the job; against settings read once, for a pass over many magazines.
  std::string Prepare(const EngineJob& job, EngineRun& logged) const;
  std::string Prepare(const EngineJob& job, EngineRun& logged,
                      const EngineSettings& settings) const;

 private:
  // Logs the ended run and reports a failure or a stop.
  EngineResult Record(const EngineJob& job, EngineRun logged, platform::ProcessRun run,
                      RunLog::Room room) const;
};

// The one runner, created when the main window is first shown.
extern TExecuter* Executer;
