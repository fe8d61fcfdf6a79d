#pragma once

#include <string>

// The starter folder's place in the program folder.
inline constexpr const char* kStarterFolder = "starter/";

// Writes a library to start from at the path (a text of the code page): named after its file,
// with a magazine folder, a skeleton folder, the seven defaults and one magazine with its
// article, and every file that those settings name, copied from the starter folder (a folder of
// the code page ending in its delimiter) or, for the layout style sheet, filled in from the
// skeleton. Nothing is ever written over: something at the library's path raises
// platform::EError before anything is made, and a file of the settings that is there already
// is kept. Other failures raise the error of the file that could not be made.
void WriteNewLibrary(const std::string& path, const std::string& starterFolder,
                     const std::string& skeletonFile);
