#pragma once

#include <string>

// What ExecuteAll drives while it runs every magazine: the progress window implements
// it and shows itself non-modally between Start and Finish.
class ProgressView {
 public:
  virtual ~ProgressView() = default;

  // Shows the view with the bar's range min .. max and its position at min.
  virtual void Start(int min, int max) = 0;
  virtual void SetPosition(int position) = 0;
  // Which magazine is being built, and how far the run is.
  virtual void ShowStep(const std::string& text) = 0;
  // Hides the view.
  virtual void Finish() = 0;
};
