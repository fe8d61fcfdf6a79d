#pragma once

#include "documents/ProgressView.h"
#include "forms/DialogForm.h"

class QProgressBar;

// Shows how far a run over every magazine has come; its caption is never translated.
class TFrmProgress : public DialogForm, public ProgressView {
 public:
  TFrmProgress();

  void Start(int min, int max) override;
  void SetPosition(int position) override;
  void Finish() override;

  QProgressBar* ProgressBar1;

 protected:
  // Esc would hide the window while the run goes on unseen; only the run's end hides it.
  void reject() override;
};

extern TFrmProgress* FrmProgress;
