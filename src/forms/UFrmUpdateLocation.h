/*
 * Lets other code reach the dialog through one global pointer, initially nullptr.
 */
#pragma once

#include "forms/DialogForm.h"

// The location settings dialog.
class TFrmUpdateLocation : public DialogForm {
 public:
  TFrmUpdateLocation();
  void Translate();
};

extern TFrmUpdateLocation* FrmUpdateLocation;
