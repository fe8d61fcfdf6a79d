/*
 * Writes Unicode text to a stream as UTF-8 and flushes it at once; PrintLine converts from the
 * code page before passing its line on.
 */
#include "platform/Console.h"

#include "platform/CodePage.h"

namespace platform {

void Print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
  std::fflush(stream);
}

void PrintLine(std::FILE* stream, const std::string& text) {
  Print(stream,
        ToUnicode(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + QLatin1Char('\n'));
}

}  // namespace platform
