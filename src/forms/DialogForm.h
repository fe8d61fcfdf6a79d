#pragma once

#include <QDialog>
#include <QSize>

#include "forms/DesignPlaces.h"
#include "forms/FormComponents.h"

// The border and title-bar buttons of a secondary window.
enum class FormBorder {
  Dialog,           // fixed size (for its font), no title-bar buttons
  DialogWithClose,  // fixed size (for its font), only the close box
  Sizeable          // resizable, the usual title-bar buttons
};

// A secondary window: created hidden, named, its stored caption its own name.
class DialogForm : public QDialog {
 public:
  // `clientSize` is the area inside the border.
  DialogForm(const char* name, QSize clientSize, FormBorder border);

 protected:
  // Applies the language file to the window and its components, and fits them to their texts.
  void TranslateForm();

  FormComponents components_;
  DesignPlaces places_;
};
