#pragma once

#include "forms/UDialogForm.h"

// Edits the spacing values of the layout style sheet on a picture.
class TFrmEditLayout : public TDialogForm {
 public:
  TFrmEditLayout();
  void Translate();
};

extern TFrmEditLayout* FrmEditLayout;
