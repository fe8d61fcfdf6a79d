#pragma once

#include "forms/UDialogForm.h"

// The magazine settings dialog.
class TFrmUpdateMagazine : public TDialogForm {
 public:
  TFrmUpdateMagazine();
  void Translate();
};

extern TFrmUpdateMagazine* FrmUpdateMagazine;
