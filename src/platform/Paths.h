#pragma once

#include <string>
#include <string_view>

// Paths are kept as stored: Windows-style, in the code page, joined by plain concatenation.
// They turn native only in NativePath, when the file system or a child process sees them.
namespace platform {

// "\" becomes "/" (never a second byte of a double-byte character) and the code page becomes
// the file system's UTF-8.
std::string NativePath(std::string_view path);
// A path that comes from the file system or the command line, as a text of the code page.
std::string FromNativePath(std::string_view native);

// Position of the last "\", "/" or ":" that is not the second byte of a double-byte character,
// or npos.
size_t LastDelimiter(std::string_view path);
// The folder part up to and including the last delimiter, and the rest.
std::string ExtractFileDir(std::string_view path);
std::string ExtractFileName(std::string_view path);

bool FileExists(std::string_view path);       // a file, not a folder
bool DirectoryExists(std::string_view path);  // a folder

// A relative path made absolute against the current directory; folder delimiters become "/".
std::string ExpandFileName(std::string_view path);

// The folder of the running program file, ending in "/", and its file name.
std::string ProgramFilePath();

}  // namespace platform
