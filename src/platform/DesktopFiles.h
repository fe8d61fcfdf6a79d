#pragma once

#include <string>
#include <vector>

// The texts of the freedesktop files that stand for the registry's file classes: shared-mime-info
// packages, desktop entries and the defaults in mimeapps.list. Every text here is UTF-8.
namespace platform {

// The program and arguments of a registry command text, in the code page: an item in double
// quotes is taken whole, others end at a space; no character escapes another. A command of the
// form "program" "%1", or "program" -option "%1", keeps a program path that holds double quotes
// itself.
std::vector<std::string> SplitCommand(const std::string& command);

// One item of an Exec value: quoted when it is empty or holds a reserved character, with the
// characters that a quote reserves escaped, "%" doubled, and the escapes of a string value over
// it all. Field codes are added by the caller.
std::string ExecArgument(const std::string& item);
// A string value of a desktop entry: backslash, tab, line breaks escaped.
std::string DesktopString(const std::string& text);
// Text for XML content and attribute values.
std::string XmlText(const std::string& text);

// A name as it may stand in file names, MIME subtypes and action names: ASCII letters in small
// letters and digits as they are, every other byte as "_" and its two hex digits, so that two
// names give two results.
std::string SafeName(const std::string& name);

// mimeapps.list with the defaults of [Default Applications] changed: each `defaults` type gets its
// desktop entry alone, and every other type loses the entries whose names begin with `ownPrefix`
// (a line left without entries goes). Every other line stays as it was.
struct DefaultApplication {
  std::string mimeType;
  std::string desktopId;
};
std::string WithDefaults(const std::string& mimeApps,
                         const std::vector<DefaultApplication>& defaults,
                         const std::string& ownPrefix);

}  // namespace platform
