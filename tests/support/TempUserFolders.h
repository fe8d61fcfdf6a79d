#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"

// The user's configuration, data and state folders, HOME and the settings folder for every user
// in a temporary folder while it lives, so that nothing reaches the real user's folders or /etc;
// the system's data and configuration folders (XDG_DATA_DIRS, XDG_CONFIG_DIRS) as empty ones
// there, so that nothing installed on the machine is seen; the desktop's language English, in
// UTF-8; and on PATH, stand-ins for the desktop's database tools (update-mime-database,
// update-desktop-database, xdg-mime) that record their arguments. Everything is put back when it
// ends.
class TempUserFolders {
 public:
  TempUserFolders();
  ~TempUserFolders();
  TempUserFolders(const TempUserFolders&) = delete;
  TempUserFolders& operator=(const TempUserFolders&) = delete;

  // Native, ending in "/".
  std::string Config() const { return dir.Path() + "config/"; }
  std::string Data() const { return dir.Path() + "data/"; }
  std::string State() const { return dir.Path() + "state/"; }
  // Stands for /etc/PelorinWebBuilder/.
  std::string System() const { return dir.Path() + "etc/"; }
  std::string SystemData() const { return dir.Path() + "system-data/"; }
  std::string SystemConfig() const { return dir.Path() + "system-config/"; }

  // What the stand-ins were run with, one "tool arguments" line per run, in order.
  std::vector<std::string> ToolRuns() const;
  // The stand-ins end with this code from now on.
  void SetToolExitCode(int code) const;
  // Takes the stand-ins off PATH, so that the real tools run; the desktop is then found as
  // none in particular, so that xdg-mime reads the freedesktop files alone.
  void UseRealTools();

  TempDir dir;

 private:
  void Set(const char* name, const std::optional<std::string>& value);

  std::map<std::string, std::optional<std::string>> saved_;
};
