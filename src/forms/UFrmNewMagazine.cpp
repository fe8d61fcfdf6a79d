#include "forms/UFrmNewMagazine.h"

TFrmNewMagazine* FrmNewMagazine = nullptr;

TFrmNewMagazine::TFrmNewMagazine()
    : TDialogForm("FrmNewMagazine", QSize(473, 113), TFormBorder::Sizeable) {}

void TFrmNewMagazine::Translate() { TranslateForm(); }
