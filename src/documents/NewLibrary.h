#pragma once

#include <string>
#include <string_view>

// The starter folder's place in the program folder.
inline constexpr const char* kStarterFolder = "starter/";
// What a library file's name ends in.
inline constexpr const char* kLibraryExtension = ".plb";

// Whether the name ends in the library extension, in any letter case.
bool IsLibraryFileName(std::string_view name);

// Writes a library to start from at the path, in the code page in force, which is to be
// NewLibraryCodePage(): a library of UTF-8 names it under a UTF-8 locale, and the page
// template names it too. The library is named after its file,
// with a magazine folder, a skeleton folder, the seven defaults and one magazine with its
// article, and every file that those settings name, copied from the starter folder (a folder of
// the code page ending in its delimiter) or, for the layout style sheet, filled in from the
// skeleton. The magazine's file, article and page are named after the library ("news.plb":
// magazine\news.pmg, article\news.txt, public\news.html), with a number after the name while
// another library file of the folder lists that magazine file, so that two libraries of one folder
// never share a magazine nor build one page. Nothing is ever written over: something at the
// library's path raises platform::EError before anything is made, and a file of the settings
// that is there already (a magazine file only when no other library lists it) is kept. Other
// failures raise the error of the file that could not be made.
void WriteNewLibrary(const std::string& path, const std::string& starterFolder,
                     const std::string& skeletonFile);
