#pragma once

#include <QString>

// Writes a picture of every window to <folder>/<window name>.png, of every menu of the main
// window to <folder>/FrmMain.<menu name>.png, and the windows' titles to <folder>/titles.txt;
// false when one could not be written.
bool WriteScreenshots(const QString& folder);
