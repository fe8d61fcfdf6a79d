#pragma once

#include "forms/UDialogForm.h"

// The location settings dialog.
class TFrmUpdateLocation : public TDialogForm {
 public:
  TFrmUpdateLocation();
  void Translate();
};

extern TFrmUpdateLocation* FrmUpdateLocation;
