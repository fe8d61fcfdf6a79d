/*
 * Decodes engine output strictly as UTF-8 first and falls back to the code page for the whole text
 * when a byte does not fit.
 */
#include "external/EngineOutput.h"

#include <QStringDecoder>

#include "platform/CodePage.h"

namespace {

// The length of the text without a UTF-8 character that its end cuts off.
std::size_t WithoutCutCharacter(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if (byte < 0x80) break;
    if (byte >= 0xC0) {
      // The lead byte tells the character's length: after "a", E2 82 has its lead 2 back but needs
      // 3 bytes, so only "a" is kept.
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      return length > back ? text.size() - back : text.size();
    }
  }
  return text.size();
}

}  // namespace

std::optional<QString> Utf8Output(std::string_view output) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text =
      utf8(QByteArrayView(output.data(), static_cast<qsizetype>(WithoutCutCharacter(output))));
  if (utf8.hasError()) return std::nullopt;
  return text;
}

QString OutputUnicode(std::string_view output) {
  std::optional<QString> utf8 = Utf8Output(output);
  return utf8 ? *utf8 : platform::ToUnicode(output);
}
