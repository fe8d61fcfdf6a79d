#include "forms/UFrmProgress.h"

TFrmProgress* FrmProgress = nullptr;

TFrmProgress::TFrmProgress() : TDialogForm("FrmProgress", QSize(348, 71), TFormBorder::Dialog) {}
