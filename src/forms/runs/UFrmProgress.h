#pragma once

#include "external/ProgressView.h"
#include "forms/DialogForm.h"

class QProgressBar;
class QPushButton;

// Shows how far a run over every magazine has come and which magazine is being built; the Stop
// button, Esc and the close box stop the run.
class TFrmProgress : public DialogForm, public ProgressView {
 public:
  TFrmProgress();

  void Translate();

  void Start(int min, int max) override;
  void SetPosition(int position) override;
  void ShowStep(const std::string& text) override;
  // The window tells nothing more of a magazine's end: failures have their messages.
  void MagazineEnded(int, const std::string&, const std::string&, EngineResult,
                     const EngineRun*) override {}
  void Finish() override;

  QProgressBar* ProgressBar1;
  QPushButton* progress_bt_stop;

 protected:
  // Esc stops the run; only the run's end hides the window.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
};

extern TFrmProgress* FrmProgress;
