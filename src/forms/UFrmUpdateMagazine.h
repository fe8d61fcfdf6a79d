/*
 * Lets other code reach the dialog through one global pointer, initially nullptr.
 */
#pragma once

#include "forms/DialogForm.h"

// The magazine settings dialog.
class TFrmUpdateMagazine : public DialogForm {
 public:
  TFrmUpdateMagazine();
  void Translate();
};

extern TFrmUpdateMagazine* FrmUpdateMagazine;
