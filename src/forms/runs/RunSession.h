#pragma once

#include <functional>
#include <memory>

class BuildState;
class DocumentHost;
class ListBox;
class QMainWindow;
class TMagazineReader;

// The engine runs of the main window: while one runs, the window's client area takes no input
// and its commands are refused, Esc stops the run, and closing asks whether to stop it and
// quit. The magazine list's entries show how each magazine's last build ended.
class RunSession {
 public:
  // The library and the selected location come from the documents' host.
  RunSession(QMainWindow& window, ListBox& magazines, DocumentHost& documents);
  RunSession(const RunSession&) = delete;
  RunSession& operator=(const RunSession&) = delete;

  // Whether an engine run is in progress; the window then takes no command.
  bool Running() const { return running_; }
  // Runs an engine run with the window's input blocked and its commands refused; Esc stops the
  // run. False when the user chose to quit meanwhile: the window has closed, nothing is to be
  // reported. An error of the run is raised on, after the window has closed if it was to.
  bool WhileEngineRuns(const std::function<void()>& run);
  // Closing during a run: asks whether to stop the run and quit.
  void AskToStopAndQuit();
  // Quits without asking, as a stop signal asks: a run in progress is stopped at once and the
  // window closes when it has ended.
  void StopAndQuit();

  // The magazine, recorded in the library's build state; says when it was built.
  void Build(const std::shared_ptr<TMagazineReader>& magazine);
  // Every magazine, or those that changed, recorded in the library's build state; without
  // magazines it does nothing.
  void BuildLibrary(bool onlyChanged);
  // Each entry of the magazine list marked with its last build's result under the selected
  // location, which its tip tells; from the state as a build left it, or as read now.
  void ShowBuildResults(const BuildState& state);
  void ShowBuildResults();

 private:
  QMainWindow& window_;
  ListBox& magazines_;
  DocumentHost& documents_;
  bool running_ = false;
  // The run is being stopped, and the window closes when it has ended.
  bool quitAfterRun_ = false;
};
