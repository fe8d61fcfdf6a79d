/*
 * Sets palette roles on single widgets and derives the text colours that stay legible on a given
 * background. The choice rests on the WCAG contrast ratio: a colour becomes a relative luminance,
 * two luminances a ratio, and the higher ratio picks black or white. Each setter edits a copy of
 * the widget's palette and puts it back, so the other roles keep their colours.
 */
#include "forms/Colors.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// Undoes the sRGB gamma per channel before weighting; the weights add up to 1, so black gives 0
// and white 1.
double Luminance(const QColor& color) {
  auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
         0.0722 * linear(color.blueF());
}

// A placeholder is the text colour moved this far towards the background: paler than a value,
// and still above 4.5:1 on the backgrounds that the program sets.
constexpr double kPlaceholderShare = 0.4;

// A share of 0 gives `from`, 1 gives `to`: black moved 0.4 towards (224, 239, 239) is about (90,
// 96, 96).
QColor Between(const QColor& from, const QColor& to, double share) {
  auto mix = [share](double a, double b) { return a + (b - a) * share; };
  return QColor::fromRgbF(static_cast<float>(mix(from.redF(), to.redF())),
                          static_cast<float>(mix(from.greenF(), to.greenF())),
                          static_cast<float>(mix(from.blueF(), to.blueF())));
}

}  // namespace

void SetColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(role, color);
  widget->setPalette(palette);
}

void SetBackground(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
  QPalette palette = widget->palette();
  const QColor text = ReadableOn(color);
  palette.setColor(role, color);
  if (role == QPalette::Window) {
    palette.setColor(QPalette::WindowText, text);
  } else {
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, Between(text, color, kPlaceholderShare));
    // The highlight keeps its colour; only the text on it is chosen anew.
    palette.setColor(QPalette::HighlightedText, ReadableOn(palette.color(QPalette::Highlight)));
  }
  widget->setPalette(palette);
}

void SetValueBackground(QWidget* control) {
  SetBackground(control, QPalette::Base, kValueBackground);
}

double Contrast(const QColor& one, const QColor& other) {
  const double first = Luminance(one);
  const double second = Luminance(other);
  // The 0.05 keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21.
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor ReadableOn(const QColor& background) {
  const QColor black(Qt::black);
  const QColor white(Qt::white);
  // Black wins a tie. The hardest background has a luminance near 0.18, where both ratios are
  // about 4.58.
  return Contrast(black, background) >= Contrast(white, background) ? black : white;
}

QPalette DarkPalette() {
  const QColor window(53, 53, 53);
  // In order: window text, button, light, dark, mid, text, bright text, base, window.
  QPalette palette(Qt::white, window, window.lighter(150), window.darker(150), window.darker(120),
                   Qt::white, Qt::white, QColor(35, 35, 35), window);
  palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
  palette.setColor(QPalette::HighlightedText, Qt::black);
  palette.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
  palette.setColor(QPalette::ToolTipBase, window);
  palette.setColor(QPalette::ToolTipText, Qt::white);
  return palette;
}
