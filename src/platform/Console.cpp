#include "platform/Console.h"

#include <cerrno>

#include "platform/CodePage.h"

namespace platform {

bool Write(std::FILE* stream, std::string_view bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  // The flush says what the buffer hid; after a failed one the buffer is empty again.
  return std::fflush(stream) == 0 && written;
}

bool Print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return Write(stream, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

bool PrintLine(std::FILE* stream, const std::string& text) {
  return Print(stream, ToUnicode(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) +
                           QLatin1Char('\n'));
}

bool CloseStandardOutput() {
  // A closed descriptor (">&-") had nothing written to it, or its writes failed and were said.
  return std::fclose(stdout) == 0 || errno == EBADF;
}

}  // namespace platform
