#pragma once

#include "forms/DialogForm.h"

// The library settings dialog.
class TFrmUpdateLibrary : public DialogForm {
 public:
  TFrmUpdateLibrary();
  void Translate();
};

extern TFrmUpdateLibrary* FrmUpdateLibrary;
