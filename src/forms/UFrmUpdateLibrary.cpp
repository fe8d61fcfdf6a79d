/*
 * Passes a 397 x 534 size to the base form, which also does the translating.
 */
#include "forms/UFrmUpdateLibrary.h"

TFrmUpdateLibrary* FrmUpdateLibrary = nullptr;

TFrmUpdateLibrary::TFrmUpdateLibrary()
    : DialogForm("FrmUpdateLibrary", QSize(397, 534), FormBorder::Dialog) {}

void TFrmUpdateLibrary::Translate() { TranslateForm(); }
