#pragma once

#include <QString>
#include <cstdio>
#include <string>
#include <string_view>

// Text for a terminal, a pipe or a log: UTF-8, whatever the code page, and written at once. Each
// write says whether it arrived (a full device or a closed pipe loses it), with errno set when not.
namespace platform {

bool Write(std::FILE* stream, std::string_view bytes);
bool Print(std::FILE* stream, const QString& text);
// A text of the code page, as a line of its own; its CR LF line ends become LF.
bool PrintLine(std::FILE* stream, const std::string& text);
// Closes standard output, which every write has flushed, so that a failure of the close itself
// is seen too; false, with errno set, when it failed. An output that was never open passes.
bool CloseStandardOutput();

}  // namespace platform
