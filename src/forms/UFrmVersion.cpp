#include "forms/UFrmVersion.h"

TFrmVersion* FrmVersion = nullptr;

TFrmVersion::TFrmVersion()
    : TDialogForm("FrmVersion", QSize(462, 183), TFormBorder::DialogWithClose) {}

void TFrmVersion::Translate() { TranslateForm(); }
