#pragma once

#include "forms/DialogForm.h"

// Shows the version information.
class TFrmVersion : public DialogForm {
 public:
  TFrmVersion();
  void Translate();
};

extern TFrmVersion* FrmVersion;
