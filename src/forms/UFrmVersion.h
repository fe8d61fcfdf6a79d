#pragma once

#include "forms/UDialogForm.h"

// Shows the version information.
class TFrmVersion : public TDialogForm {
 public:
  TFrmVersion();
  void Translate();
};

extern TFrmVersion* FrmVersion;
