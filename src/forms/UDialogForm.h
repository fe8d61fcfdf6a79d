#pragma once

#include <QDialog>
#include <QSize>

#include "forms/UFormComponents.h"

// The border and title-bar buttons of a secondary window.
enum class TFormBorder {
  Dialog,           // fixed size, no title-bar buttons
  DialogWithClose,  // fixed size, only the close box
  Sizeable          // resizable, the usual title-bar buttons
};

// A secondary window: created hidden, named, its stored caption its own name.
class TDialogForm : public QDialog {
 public:
  // `clientSize` is the area inside the border.
  TDialogForm(const char* name, QSize clientSize, TFormBorder border);

 protected:
  // Applies the language file to the window and its components.
  void TranslateForm();

  TFormComponents Components;
};
