#pragma once

#include <string>
#include <string_view>

// A library's documents are texts of the library's own code page, which travels with it.
inline constexpr const char* kCodePageKey = "CodePage";

// The code page of a library file's bytes: the one that its CodePage key names (when the system
// knows it), else UTF-8 for bytes that are UTF-8 beyond ASCII, else the program's.
std::string LibraryCodePage(std::string_view bytes);
// The same for the library file at the native path; the program's for a file that cannot be
// read, whose reading then says why.
std::string LibraryCodePageOfFile(const std::string& native);
// What a new library is written in: UTF-8 under a UTF-8 locale, as the desktop's editors read
// it, else the program's code page.
std::string NewLibraryCodePage();
