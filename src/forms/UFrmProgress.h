#pragma once

#include "forms/UDialogForm.h"

// Shows how far a run over every magazine has come; its caption is never translated.
class TFrmProgress : public TDialogForm {
 public:
  TFrmProgress();
};

extern TFrmProgress* FrmProgress;
