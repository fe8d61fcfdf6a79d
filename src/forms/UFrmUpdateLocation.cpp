/*
 * Passes a 397 x 261 size to the base form, which also does the translating.
 */
#include "forms/UFrmUpdateLocation.h"

TFrmUpdateLocation* FrmUpdateLocation = nullptr;

TFrmUpdateLocation::TFrmUpdateLocation()
    : DialogForm("FrmUpdateLocation", QSize(397, 261), FormBorder::Dialog) {}

void TFrmUpdateLocation::Translate() { TranslateForm(); }
