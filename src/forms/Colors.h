#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The light background of the windows' value fields: edits, lists, the grid.
inline const QColor kValueBackground(224, 239, 239);

// Gives the widget the colour in one role of its palette.
void SetColor(QWidget* widget, QPalette::ColorRole role, const QColor& color);
// The value fields' background.
void SetValueBackground(QWidget* control);
