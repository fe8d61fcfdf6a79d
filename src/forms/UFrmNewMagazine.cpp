/*
 * Passes a 473 x 113 size to the base form, which also translates.
 */
#include "forms/UFrmNewMagazine.h"

TFrmNewMagazine* FrmNewMagazine = nullptr;

TFrmNewMagazine::TFrmNewMagazine()
    : DialogForm("FrmNewMagazine", QSize(473, 113), FormBorder::Sizeable) {}

void TFrmNewMagazine::Translate() { TranslateForm(); }
