#pragma once

#include <QString>
#include <string>
#include <string_view>

// Texts are bytes in one code page everywhere below the widgets; these functions are the only
// places that know which one.
namespace platform {

// An empty name selects the default, CP932.
void SetCodePage(const std::string& name);
const std::string& CodePage();

QString ToUnicode(std::string_view bytes);
std::string FromUnicode(const QString& text);

// Whether the byte starts a double-byte character, so that the byte after it is no delimiter.
bool IsLeadByte(unsigned char byte);

// Case folding of the code page: ASCII letters, and in CP932 the full-width Latin, Greek and
// Cyrillic letters. SameText(a, b) holds exactly when FoldCase(a) == FoldCase(b).
std::string FoldCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);

}  // namespace platform
