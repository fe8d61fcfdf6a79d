#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedUi.h"
#include "TempDir.h"
#include "TempUserFolders.h"
#include "WaitUntil.h"
#include "forms/Startup.h"

// A temporary program folder with a settings file and an empty language file, and the program
// started from it without the event loop, with the user's folders in a temporary folder too.
// Texts are UTF-8 here and written in the code page.
class ProgramStart {
 public:
  ProgramStart();

  void WriteLanguage(const std::string& utf8Captions);
  void WriteVersion(const std::string& utf8);
  // Creates the windows; Show() then runs the main window's show step.
  void Start(const std::vector<std::string>& arguments = {});
  bool Show();

  // First, so that the program never sees the real user's folders.
  TempUserFolders user;
  TempDir dir;
  ScriptedUi ui;
  std::unique_ptr<Startup> startup;
};

// The bytes of a UTF-8 text in the code page.
std::string Bytes(const char* utf8);
