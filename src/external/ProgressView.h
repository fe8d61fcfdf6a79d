#pragma once

#include <string>

struct EngineRun;
enum class EngineResult;

// What a RunScheduler drives while it runs every magazine: the progress window implements
// it and shows itself non-modally between Start and Finish.
class ProgressView {
 public:
  virtual ~ProgressView() = default;

  // Shows the view with the bar's range min .. max and its position at min.
  virtual void Start(int min, int max) = 0;
  virtual void SetPosition(int position) = 0;
  // Which magazine is being built, and how far the run is.
  virtual void ShowStep(const std::string& text) = 0;
  // The run of the magazine at `index` of the list has ended. `run` is its entry in the run log,
  // or nullptr when no engine was started for it (a refused, unreadable or up-to-date magazine).
  virtual void MagazineEnded(int index, const std::string& name, const std::string& file,
                             EngineResult result, const EngineRun* run) = 0;
  // Hides the view.
  virtual void Finish() = 0;
};
