#pragma once

#include <QString>
#include <string>

#include "platform/CodePage.h"

// A message as a message box or a tip shows it: cut when it quotes a name of megabytes, its
// lines ending in "\n" alone.
inline QString ShownMessage(const std::string& text) {
  return platform::ToShownUnicode(text, platform::kShownMessageBytes)
      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
