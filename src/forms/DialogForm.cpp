#include "forms/DialogForm.h"

#include "settings/UIniFileReader.h"

namespace {

Qt::WindowFlags FlagsOf(FormBorder border) {
  switch (border) {
    case FormBorder::Dialog:
      // CustomizeWindowHint drops the default title-bar buttons, so only those named here appear.
      return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    case FormBorder::DialogWithClose:
      return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    case FormBorder::Sizeable:
      break;
  }
  return Qt::Window;
}

}  // namespace

DialogForm::DialogForm(const char* name, QSize clientSize, FormBorder border)
    : QDialog(nullptr, FlagsOf(border)),
      components_(this),
      places_(*this, clientSize, border != FormBorder::Sizeable) {
  setObjectName(QString::fromLatin1(name));
  setWindowTitle(objectName());
  if (border == FormBorder::Sizeable)
    resize(clientSize);
  else
    setFixedSize(clientSize);
}

void DialogForm::TranslateForm() {
  IniReader->TranslateForm(components_);
  places_.Fit();
}
