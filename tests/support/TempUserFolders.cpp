#include "TempUserFolders.h"

#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* kTools[] = {"update-mime-database", "update-desktop-database", "xdg-mime"};

// Records its name and arguments beside itself, and ends with the code written there.
constexpr const char* kStandIn =
    "#!/bin/sh\n"
    "folder=$(dirname \"$0\")\n"
    "printf '%s %s\\n' \"$(basename \"$0\")\" \"$*\" >> \"$folder/runs.txt\"\n"
    "exit \"$(cat \"$folder/exit_code\")\"\n";

std::optional<std::string> Get(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

TempUserFolders::TempUserFolders() {
  Set("HOME", dir.Path());
  Set("XDG_CONFIG_HOME", Config());
  Set("XDG_DATA_HOME", Data());
  Set("XDG_STATE_HOME", State());
  Set("PWB_SYSTEM_CONFIG_DIR", System());
  // The desktop's language and encoding, for the files that follow them: English in UTF-8.
  Set("LC_ALL", std::nullopt);
  Set("LC_MESSAGES", std::nullopt);
  Set("LANG", "C.UTF-8");
  // The system's folders too: an installed copy of the program registers the same file types.
  Set("XDG_DATA_DIRS", SystemData());
  Set("XDG_CONFIG_DIRS", SystemConfig());
  std::filesystem::create_directories(SystemData());
  std::filesystem::create_directories(SystemConfig());
  for (const char* tool : kTools) {
    // Write creates bin/ with the first script; without the execute permission the PATH search
    // would pass over it.
    std::filesystem::permissions(dir.Write(std::string("bin/") + tool, kStandIn),
                                 std::filesystem::perms::owner_all);
  }
  SetToolExitCode(0);
  Set("PATH", dir.Path() + "bin:" + Get("PATH").value_or("/usr/bin:/bin"));
}

TempUserFolders::~TempUserFolders() {
  for (const auto& [name, value] : saved_) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
}

void TempUserFolders::Set(const char* name, const std::optional<std::string>& value) {
  // Only the first change saves: PATH is set again by UseRealTools, and saving then would make the
  // destructor restore the temporary PATH.
  if (saved_.count(name) == 0) saved_[name] = Get(name);
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

std::vector<std::string> TempUserFolders::ToolRuns() const {
  std::vector<std::string> runs;
  const std::string text = dir.Read("bin/runs.txt");
  // Only text ended by a line break counts: "a 1\nb 2\n" gives "a 1" and "b 2", and no runs.txt
  // gives none.
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    runs.push_back(text.substr(start, end - start));
  return runs;
}

void TempUserFolders::SetToolExitCode(int code) const {
  dir.Write("bin/exit_code", std::to_string(code) + "\n");
}

void TempUserFolders::UseRealTools() {
  const std::string path = Get("PATH").value_or("");
  const std::string standIns = dir.Path() + "bin:";
  Set("PATH", path.starts_with(standIns) ? path.substr(standIns.size()) : path);
  for (const char* name :
       {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
    Set(name, std::nullopt);
}
