/*
 * Passes a 397 x 333 size to the base form, which also does the translating.
 */
#include "forms/UFrmUpdateMagazine.h"

TFrmUpdateMagazine* FrmUpdateMagazine = nullptr;

TFrmUpdateMagazine::TFrmUpdateMagazine()
    : DialogForm("FrmUpdateMagazine", QSize(397, 333), FormBorder::Dialog) {}

void TFrmUpdateMagazine::Translate() { TranslateForm(); }
