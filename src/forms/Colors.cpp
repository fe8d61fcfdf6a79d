#include "forms/Colors.h"

#include <QWidget>

void SetColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(role, color);
  widget->setPalette(palette);
}

void SetValueBackground(QWidget* control) { SetColor(control, QPalette::Base, kValueBackground); }
