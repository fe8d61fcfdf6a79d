#pragma once

#include <optional>
#include <string>

// The open buttons of the settings and new magazine dialogs: a file or folder dialog whose pick
// is stored as the documents store paths.
namespace browse {

// Shows the file dialog with the filter (a folder dialog when `folder`), starting where the
// typed path (of the code page, relative to the base) points when that folder is there, else
// in the base (of the code page, ending in a delimiter). The pick relative to the base, of the
// code page, "\" between folders and a folder closed by "\"; nullopt when cancelled, or after
// telling the user why the pick cannot be stored: outside the base, which documents join every
// path to, or with characters that the code page cannot hold (`label` names the field).
std::optional<std::string> Pick(const std::string& base, const std::string& typed, bool folder,
                                const std::string& filter, const std::string& label);

}  // namespace browse
