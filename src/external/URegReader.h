#pragma once

#include "platform/Registry.h"

// Registers the library and engine script file types in the classes root and with the desktop,
// and removes every registration of the program's types again.
class TRegReader {
 public:
  // A library opens in this program and can be edited in the editor; an engine script opens in
  // the editor. The commands name the program where it is now and EditorPath as it reads now.
  // Stops at the first value that cannot be written, raising the error that says why; what was
  // written before stays. A stop (platform::RequestStop) while the desktop's tools run ends it:
  // false, said through the message service.
  bool Register();
  // Deletes each type's keys with every key below them, going on past one that cannot be
  // deleted; what stayed is reported through the message service. A stop ends it as it ends
  // Register.
  bool Unregister();

 private:
  // False when a stop ended it.
  bool NotifyShell();

  platform::TRegistry registry_;
};

// The one registrar, created when the main window is first shown.
extern TRegReader* RegReader;
