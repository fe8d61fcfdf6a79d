#pragma once

#include <QString>
#include <cstdio>
#include <string>

// Text for a terminal, a pipe or a log: UTF-8, whatever the code page, and written at once.
namespace platform {

void Print(std::FILE* stream, const QString& text);
// A text of the code page, as a line of its own; its CR LF line ends become LF.
void PrintLine(std::FILE* stream, const std::string& text);

}  // namespace platform
