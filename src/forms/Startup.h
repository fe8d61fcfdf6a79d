#pragma once

#include "forms/CommandLine.h"

// The program's start-up without the event loop: the application title, the windows' font and
// every window, created hidden in their fixed order. Destroying it destroys the windows and
// the services that the main window created.
class Startup {
 public:
  explicit Startup(const CommandLine& commandLine);
  ~Startup();
  Startup(const Startup&) = delete;
  Startup& operator=(const Startup&) = delete;

  // Shows the main window, which runs its show step; false when that could not create the
  // settings reader, so that no feature can run.
  bool ShowMainWindow();
};
