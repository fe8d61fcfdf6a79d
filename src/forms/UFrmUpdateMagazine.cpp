#include "forms/UFrmUpdateMagazine.h"

TFrmUpdateMagazine* FrmUpdateMagazine = nullptr;

TFrmUpdateMagazine::TFrmUpdateMagazine()
    : TDialogForm("FrmUpdateMagazine", QSize(397, 333), TFormBorder::Dialog) {}

void TFrmUpdateMagazine::Translate() { TranslateForm(); }
