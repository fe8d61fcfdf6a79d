#pragma once

#include "forms/UDialogForm.h"

// Chooses the file of a magazine to add to the library.
class TFrmNewMagazine : public TDialogForm {
 public:
  TFrmNewMagazine();
  void Translate();
};

extern TFrmNewMagazine* FrmNewMagazine;
