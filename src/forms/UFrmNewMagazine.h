#pragma once

#include "forms/DialogForm.h"

// Chooses the file of a magazine to add to the library.
class TFrmNewMagazine : public DialogForm {
 public:
  TFrmNewMagazine();
  void Translate();
};

extern TFrmNewMagazine* FrmNewMagazine;
