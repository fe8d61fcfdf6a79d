#pragma once

#include "forms/UDialogForm.h"

// The library settings dialog.
class TFrmUpdateLibrary : public TDialogForm {
 public:
  TFrmUpdateLibrary();
  void Translate();
};

extern TFrmUpdateLibrary* FrmUpdateLibrary;
