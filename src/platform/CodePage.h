#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Texts are bytes in one code page everywhere below the widgets; these functions are the only
// places that know which one.
namespace platform {

// The program's code page, for its own settings and language files; it is also the one in force
// until a library names its own. An empty name selects the default, CP932.
void SetCodePage(const std::string& name);
const std::string& ProgramCodePage();
// The code page in force on this thread: the open library's for its documents and their texts.
// Every conversion below uses it; threads that work for the caller take the caller's.
void UseCodePage(const std::string& name);
const std::string& CodePage();

// Whether the system converts texts of the code page.
bool KnownCodePage(const std::string& name);

// Puts a code page in force on this thread while it lives.
class CodePageScope {
 public:
  explicit CodePageScope(const std::string& name);
  ~CodePageScope();
  CodePageScope(const CodePageScope&) = delete;
  CodePageScope& operator=(const CodePageScope&) = delete;

 private:
  std::string before_;
};

// A text of the program's code page as a text of the one in force; a character that it cannot
// hold becomes "?".
std::string FromProgramText(std::string_view bytes);

QString ToUnicode(std::string_view bytes);
std::string FromUnicode(const QString& text);
// FromUnicode of a text that the code page holds whole; nullopt when a character would become
// another one.
std::optional<std::string> FromUnicodeExact(const QString& text);

// How much of a text a widget is given: a widget lays out all of its text, so a name of
// megabytes would take it seconds. Longer texts are shown cut, with "…"; the text itself, in the
// document and wherever it is used, stays whole.
inline constexpr std::size_t kShownBytes = 1024;
// Messages hold engine output and lists of files.
inline constexpr std::size_t kShownMessageBytes = 16384;
// ToUnicode of at most `most` bytes, cut before a character that would not fit.
QString ToShownUnicode(std::string_view bytes, std::size_t most = kShownBytes);

// Whether every byte is ASCII, which is the same in every code page and holds no lead byte.
bool IsAscii(std::string_view text);

// Whether the desktop's locale (LC_ALL, LC_CTYPE, LANG) writes its texts in UTF-8, as the
// desktop's editors then read every file.
bool LocaleIsUtf8();
// Whether the bytes are UTF-8 with at least one character beyond ASCII: text written under a
// UTF-8 locale, which no code page file of non-ASCII text passes for.
bool IsNonAsciiUtf8(std::string_view bytes);

// Whether the byte starts a double-byte character, so that the byte after it is no delimiter.
bool IsLeadByte(unsigned char byte);

// Case folding of the code page: ASCII letters, and in CP932 the full-width Latin, Greek and
// Cyrillic letters. SameText(a, b) holds exactly when FoldCase(a) == FoldCase(b).
std::string FoldCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);

}  // namespace platform
