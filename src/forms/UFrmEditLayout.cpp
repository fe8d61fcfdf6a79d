/*
 * Passes a 777 x 543 size to the base form, which also translates.
 */
#include "forms/UFrmEditLayout.h"

TFrmEditLayout* FrmEditLayout = nullptr;

TFrmEditLayout::TFrmEditLayout()
    : DialogForm("FrmEditLayout", QSize(777, 543), FormBorder::DialogWithClose) {}

void TFrmEditLayout::Translate() { TranslateForm(); }
