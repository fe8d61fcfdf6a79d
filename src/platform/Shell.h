#pragma once

#include <functional>
#include <string>

// Opening with the desktop's default handler and starting programs, reported in the result codes
// of the shell that the messages show: a result above 32 is success. Texts are in the code page.
namespace platform {

inline constexpr int kShellSucceeded = 33;
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellPathNotFound = 3;
inline constexpr int kShellAccessDenied = 5;
inline constexpr int kShellBadFormat = 11;
inline constexpr int kShellOpenerFailed = 29;
inline constexpr int kShellNoAssociation = 31;

inline bool ShellSucceeded(int result) { return result > 32; }

// Gets the outcome of a hand-over: kShellSucceeded or a failure code.
using ShellDone = std::function<void(int result)>;

// Hands a file, a folder or an address ("scheme:...") to the default handler (xdg-open) and does
// not wait. A missing file or folder, or a missing xdg-open, gives the failure code at once and
// `done` is never called; otherwise the result is kShellSucceeded and `done` gets the outcome
// later, from the event loop: kShellOpenerFailed when xdg-open found a program that failed,
// kShellNoAssociation when it found none.
int OpenWithDefaultHandler(const std::string& target, ShellDone done);

// Opens an existing file with the desktop's default handler for plain text, whatever its own
// type: the desktop entry that "xdg-mime query default text/plain" names, started by the
// desktop's launcher (GLib's), which runs an entry that asks for a terminal in one and fills in
// every field code. An entry that the launcher cannot start gives kShellOpenerFailed, and
// `failure` names it and says why. Without such an entry, or when the launcher knows none of that
// name (or none whose program is there), the file goes to OpenWithDefaultHandler, whose results
// and `done` this gives.
int OpenWithTextEditor(const std::string& path, ShellDone done, std::string& failure);

// Starts the program with the path as its one argument, detached.
int StartProgram(const std::string& program, const std::string& path);

}  // namespace platform
