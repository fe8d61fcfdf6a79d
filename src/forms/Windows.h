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
  // Translated when it is next shown rather than at start-up: translating and sizing the captions
  // of windows that may never open is most of what start-up spends beyond the main window.
  bool whenShown = false;
};

const std::vector<WindowRow>& Windows();

// Translates the window now, or, if it is translated when shown, before it is next shown.
void Translate(const WindowRow& window);
// Translates now every window that waits to be shown, for a look at all windows at once.
void TranslateWaitingWindows();
