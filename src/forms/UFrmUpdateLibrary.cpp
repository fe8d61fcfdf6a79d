#include "forms/UFrmUpdateLibrary.h"

TFrmUpdateLibrary* FrmUpdateLibrary = nullptr;

TFrmUpdateLibrary::TFrmUpdateLibrary()
    : TDialogForm("FrmUpdateLibrary", QSize(397, 534), TFormBorder::Dialog) {}

void TFrmUpdateLibrary::Translate() { TranslateForm(); }
