/*
 * Maps a border choice to Qt window flags and to a fixed or resizable size, and hands the window's
 * registered components to the shared language reader.
 */
#include "forms/UDialogForm.h"

#include "settings/UIniFileReader.h"

namespace {

Qt::WindowFlags FlagsOf(TFormBorder border) {
  switch (border) {
    // CustomizeWindowHint turns off the default title-bar buttons, so only the hints listed here
    // appear.
    case TFormBorder::Dialog:
      return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    case TFormBorder::DialogWithClose:
      return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    case TFormBorder::Sizeable:
      break;
  }
  return Qt::Window;
}

}  // namespace

TDialogForm::TDialogForm(const char* name, QSize clientSize, TFormBorder border)
    : QDialog(nullptr, FlagsOf(border)), Components(this) {
  setObjectName(QString::fromLatin1(name));
  setWindowTitle(objectName());
  if (border == TFormBorder::Sizeable)
    resize(clientSize);
  else
    setFixedSize(clientSize);
}

void TDialogForm::TranslateForm() { IniReader->TranslateForm(Components); }
