#pragma once

#include <QFont>
#include <string>

// The font that the windows' places and sizes were made for: "ＭＳ Ｐゴシック" at 12 pixels, drawn
// by IPAPGothic, which has the same metrics.
QFont DesignFont();

// Makes the design font the application's, keeping the desktop's font for FontSize=desktop.
void UseDesignFont();

// The windows' font from the language file's family (empty: the design font's) and the setting
// FontSize: a size in pixels, "desktop" for the desktop's font, or empty for the language's own
// size (the language file's FontPixels, else the design font's).
void UseWindowFont(const std::string& family, const std::string& pixels,
                   const std::string& fontSize);
