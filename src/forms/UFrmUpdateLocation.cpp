#include "forms/UFrmUpdateLocation.h"

TFrmUpdateLocation* FrmUpdateLocation = nullptr;

TFrmUpdateLocation::TFrmUpdateLocation()
    : TDialogForm("FrmUpdateLocation", QSize(397, 261), TFormBorder::Dialog) {}

void TFrmUpdateLocation::Translate() { TranslateForm(); }
