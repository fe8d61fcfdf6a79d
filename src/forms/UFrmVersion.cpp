/*
 * Passes a 462 x 183 size to the base form, which also translates.
 */
#include "forms/UFrmVersion.h"

TFrmVersion* FrmVersion = nullptr;

TFrmVersion::TFrmVersion()
    : DialogForm("FrmVersion", QSize(462, 183), FormBorder::DialogWithClose) {}

void TFrmVersion::Translate() { TranslateForm(); }
