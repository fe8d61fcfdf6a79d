#pragma once

#include <optional>
#include <string>
#include <string_view>

// Paths are kept as stored: Windows-style, in the code page, joined by plain concatenation.
// They turn native only in NativePath, when the file system or a child process sees them.
namespace platform {

// "\" becomes "/" (never a second byte of a double-byte character) and the code page becomes
// the file system's UTF-8.
std::string NativePath(std::string_view path);
// A path that comes from the file system or the command line, as a text of the code page. A
// character that the code page cannot hold becomes "?".
std::string FromNativePath(std::string_view native);
// The same, or nullopt when the code page cannot hold every character: such a text would name
// another file.
std::optional<std::string> FromNativePathExact(std::string_view native);
// The path as the file system spells it, for messages: "/" as delimiter, still in the code page.
std::string ShownPath(std::string_view path);

// Position of the last "\", "/" or ":" that is not the second byte of a double-byte character,
// or npos.
size_t LastDelimiter(std::string_view path);
// The folder part up to and including the last delimiter, and the rest.
std::string ExtractFileDir(std::string_view path);
std::string ExtractFileName(std::string_view path);

bool FileExists(std::string_view path);       // a file, not a folder
bool DirectoryExists(std::string_view path);  // a folder
// Whether both paths name one existing file, however they spell it (a link, "..", a doubled
// delimiter, another hard link).
bool SameFile(std::string_view a, std::string_view b);

// The native path relative to the native folder, with "/" between folders; "." for the folder
// itself; nullopt when the path does not lie in the folder. Both are taken as spelled ("." and
// ".." resolved, no link followed).
std::optional<std::string> RelativeNativePath(std::string_view native, std::string_view folder);

// A relative path made absolute against the current directory; folder delimiters become "/".
std::string ExpandFileName(std::string_view path);

// The running program file, native: its folder may hold characters that only the code page of
// the program's settings can hold.
std::string NativeProgramFile();

}  // namespace platform
