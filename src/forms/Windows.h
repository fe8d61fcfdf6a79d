#pragma once

#include <vector>

#include "forms/CommandLine.h"

class QWidget;

// One of the program's windows. Start-up makes them in the table's order, hidden, and shutdown
// destroys them in the reverse order; the main window's show step translates those that are
// translated, in the same order, or has them translated when they are first shown.
struct WindowRow {
  const char* name;  // the window's object name
  void (*create)(const CommandLine&);
  void (*destroy)();
  QWidget* (*widget)();  // nullptr before create and after destroy
  void (*translate)();   // nullptr: the window translates itself when it opens
  // Translated when it is first shown rather than at start-up: start-up does not translate and
  // size the captions of a dialog that may never open.
  bool whenShown = false;
};

const std::vector<WindowRow>& Windows();

// Translates the window now, or, if it is translated when shown, before it is next shown.
void TranslateWindow(const WindowRow& window);
// Translates now every window that waits to be shown, for a look at all windows at once.
void TranslateWaitingWindows();
