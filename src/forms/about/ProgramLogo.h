#pragma once

#include <QIcon>
#include <QImage>
#include <QPainter>

// The program's logo, drawn here at any size: a page of a magazine with its header and lines of
// text, and a globe of the web in front of it.
// The logo as it is designed, 32 x 28 pixels.
QImage ProgramLogo();
// Draws the logo centred on a square of `size` pixels, on any paint device.
void DrawProgramIcon(QPainter& painter, int size);
// The logo centred on a transparent square of `size` pixels, for icons.
QImage ProgramIconImage(int size);
// The window icon, at the usual icon sizes, each drawn when it is first needed.
QIcon ProgramIcon();
