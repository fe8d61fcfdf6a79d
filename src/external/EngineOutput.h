#pragma once

#include <QString>
#include <optional>
#include <string_view>

// The engine's output as UTF-8, when it is that (a character cut off at its end aside); the
// engine names files as the file system spells them. Nothing when it is not.
std::optional<QString> Utf8Output(std::string_view output);
// The output as text: UTF-8 when it is that, else the code page (texts of documents it quotes).
QString OutputUnicode(std::string_view output);
