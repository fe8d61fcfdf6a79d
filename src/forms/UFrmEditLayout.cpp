#include "forms/UFrmEditLayout.h"

TFrmEditLayout* FrmEditLayout = nullptr;

TFrmEditLayout::TFrmEditLayout()
    : TDialogForm("FrmEditLayout", QSize(777, 543), TFormBorder::DialogWithClose) {}

void TFrmEditLayout::Translate() { TranslateForm(); }
