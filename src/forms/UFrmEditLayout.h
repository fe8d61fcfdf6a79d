#pragma once

#include "forms/DialogForm.h"

// Edits the spacing values of the layout style sheet on a picture.
class TFrmEditLayout : public DialogForm {
 public:
  TFrmEditLayout();
  void Translate();
};

extern TFrmEditLayout* FrmEditLayout;
