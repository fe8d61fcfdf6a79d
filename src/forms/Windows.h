#pragma once

#include <vector>

#include "forms/CommandLine.h"

class QWidget;

// One of the program's windows. Start-up makes them in the table's order, hidden, and shutdown
// destroys them in the reverse order; the main window's show step translates those that are
// translated, in the same order.
struct WindowRow {
  const char* name;  // the window's object name
  void (*create)(const CommandLine&);
  void (*destroy)();
  QWidget* (*widget)();  // nullptr before create and after destroy
  void (*translate)();   // nullptr: the window translates itself when it opens
};

const std::vector<WindowRow>& Windows();
