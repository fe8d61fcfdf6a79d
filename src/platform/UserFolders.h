#pragma once

#include <string>
#include <string_view>

// The user's own folders of the freedesktop base directories. Every text here is native (UTF-8,
// "/" between folders) and every folder ends in "/".
namespace platform {

// $XDG_CONFIG_HOME, else ~/.config; a relative value is ignored, as the base directories
// require. Raises EError when neither it nor a home folder is known.
std::string UserConfigFolder();
// The program's own folder in the user's configuration folder.
std::string ProgramConfigFolder();
// $XDG_DATA_HOME, else ~/.local/share, by the same rules.
std::string UserDataFolder();
// $XDG_STATE_HOME, else ~/.local/state, by the same rules.
std::string UserStateFolder();
// The program's own folder in the user's state folder.
std::string ProgramStateFolder();

// Creates the folder and the folders above it that are missing; raises EInOutError with the
// first one that could not be made. Folders made on the way to one in the user's configuration,
// data or state folder are the user's alone (0700), as the base directories ask.
void ForceDirectories(const std::string& native);

// Writes the file through WriteWholeFile, creating the folders above it that are missing.
void WriteWithFolders(const std::string& native, std::string_view bytes);

// The native path as a text of the code page, for the file functions; raises EError when the
// code page cannot hold it, since such a text would name another file.
std::string CodePagePath(const std::string& native);

}  // namespace platform
