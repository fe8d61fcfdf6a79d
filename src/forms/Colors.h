#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The light background of the windows' value fields: edits, lists, the grid.
inline const QColor kValueBackground(224, 239, 239);

// Gives the widget the colour in one role of its palette.
void SetColor(QWidget* widget, QPalette::ColorRole role, const QColor& color);
// Gives the widget a background in the role (Base for value fields, Window for plain areas) and
// the text colours that go with it, which the desktop's palette would otherwise choose for its
// own background: the text, the placeholder, and the selected text on the desktop's highlight.
void SetBackground(QWidget* widget, QPalette::ColorRole role, const QColor& color);
// The value fields' background.
void SetValueBackground(QWidget* control);

// The contrast ratio of two colours, from 1 (the same) to 21 (black and white).
double Contrast(const QColor& one, const QColor& other);
// Black or white, whichever reads better on the background: at least 4.58:1 on any colour.
QColor ReadableOn(const QColor& background);

// A desktop's dark palette, as dark themes set it, for the pictures and the checks of the windows
// under it.
QPalette DarkPalette();
