#include "platform/CodePage.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

const std::string kDefaultCodePage = "CP932";
std::string programCodePage = kDefaultCodePage;
thread_local std::string currentCodePage = kDefaultCodePage;
// Whether the code page in force has lead bytes, kept with it: paths and names ask for every byte.
thread_local bool currentHasLeadBytes = true;

bool IsUtf8(const std::string& name) { return name == "UTF-8" || name == "UTF8"; }

// The comparison is exact, so the name must be in upper case, as SetCodePage leaves it.
bool IsShiftJis(const std::string& name) {
  return name == "CP932" || name == "MS932" || name == "WINDOWS-31J" || name == "SHIFT_JIS" ||
         name == "SHIFT-JIS" || name == "SJIS" || name == "CP943" || name == "CP943C";
}

// One converter per direction, opened on first use and kept for the code page in force.
class Converter {
 public:
  Converter(bool toUtf8) : toUtf8_(toUtf8) {}
  ~Converter() { Close(); }

  std::string Convert(std::string_view in, std::string_view replacement) {
    Open();
    std::string out;
    // With a code page that iconv cannot open, the bytes pass through unconverted.
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      out.assign(in);
      return out;
    }
    // The handle is reused from text to text, so any state left by the previous one is reset
    // first.
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    std::array<char, 4096> buffer;
    while (srcLeft > 0) {
      char* dst = buffer.data();
      size_t dstLeft = buffer.size();
      // A full buffer (E2BIG) is no error here: iconv has moved src past what it converted, the
      // output is appended, and the next round continues from there.
      size_t r = iconv(handle_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer.data(), dst - buffer.data());
      if (r == static_cast<size_t>(-1) && errno != E2BIG) {
        // An invalid or incomplete sequence: show a replacement and go on with the next byte
        // (a whole UTF-8 sequence when reading Unicode).
        out.append(replacement);
        size_t skip = 1;
        if (!toUtf8_) {
          unsigned char c = static_cast<unsigned char>(*src);
          // The first byte tells the length of the UTF-8 sequence: 0xE3 skips 3 bytes, so a
          // character that the code page lacks gives one replacement and not three. The length is
          // capped below at the bytes left, for a sequence cut off at the end.
          skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
          if (skip > srcLeft) skip = srcLeft;
        }
        src += skip;
        srcLeft -= skip;
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return out;
  }

  void Close() {
    if (handle_ != reinterpret_cast<iconv_t>(-1)) iconv_close(handle_);
    handle_ = reinterpret_cast<iconv_t>(-1);
    openedFor_.clear();
  }

 private:
  void Open() {
    if (openedFor_ == currentCodePage && !openedFor_.empty()) return;
    Close();
    // Noted before the result of iconv_open is known, so a name that fails is not tried again for
    // every text, but only after the code page changes.
    openedFor_ = currentCodePage;
    handle_ = toUtf8_ ? iconv_open("UTF-8", currentCodePage.c_str())
                      : iconv_open(currentCodePage.c_str(), "UTF-8");
  }

  bool toUtf8_;
  iconv_t handle_ = reinterpret_cast<iconv_t>(-1);
  std::string openedFor_;
};

Converter& ToUtf8Converter() {
  // An iconv handle carries conversion state and must not be used by two threads at once, hence
  // one for each thread.
  static thread_local Converter converter(true);
  return converter;
}

Converter& FromUtf8Converter() {
  static thread_local Converter converter(false);
  return converter;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Upper-case double-byte letters of CP932 to their lower-case forms.
unsigned FoldShiftJis(unsigned code) {
  // For example 0x8260, the full-width A, becomes 0x8281.
  if (code >= 0x8260 && code <= 0x8279) return code + 0x21;  // full-width Latin
  if (code >= 0x839F && code <= 0x83B6) return code + 0x20;  // Greek
  if (code >= 0x8440 && code <= 0x8460) {                    // Cyrillic; 0x847F is unused
    // The small letters run on from 0x8470 but step over 0x847F: 0x844E (k = 14) gives 0x847E, and
    // 0x844F (k = 15) gives 0x8480.
    unsigned k = code - 0x8440;
    return 0x8470 + k + (k >= 15 ? 1 : 0);
  }
  return code;
}

// Code page names compare in capitals: "utf-8" is "UTF-8".
std::string Upper(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

void UseCodePage(const std::string& name) {
  currentCodePage = Upper(name.empty() ? kDefaultCodePage : name);
  currentHasLeadBytes = IsShiftJis(currentCodePage);
}

void SetCodePage(const std::string& name) {
  UseCodePage(name);
  programCodePage = currentCodePage;
}

const std::string& ProgramCodePage() { return programCodePage; }

const std::string& CodePage() { return currentCodePage; }

bool KnownCodePage(const std::string& name) {
  const iconv_t handle = iconv_open("UTF-8", name.c_str());
  if (handle == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(handle);
  return true;
}

CodePageScope::CodePageScope(const std::string& name) : before_(currentCodePage) {
  UseCodePage(name);
}

CodePageScope::~CodePageScope() { UseCodePage(before_); }

std::string FromProgramText(std::string_view bytes) {
  if (IsAscii(bytes) || programCodePage == currentCodePage) return std::string(bytes);
  QString text;
  {
    CodePageScope program(programCodePage);
    text = ToUnicode(bytes);
  }
  return FromUnicode(text);
}

QString ToUnicode(std::string_view bytes) {
  if (IsUtf8(currentCodePage) || IsAscii(bytes))
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  // The replacement is U+FFFD written in UTF-8, since it goes into the converter's output.
  std::string utf8 = ToUtf8Converter().Convert(bytes, "\xEF\xBF\xBD");
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromUnicode(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  std::string_view view(utf8.constData(), static_cast<size_t>(utf8.size()));
  if (IsUtf8(currentCodePage) || IsAscii(view)) return std::string(view);
  return FromUtf8Converter().Convert(view, "?");
}

std::optional<std::string> FromUnicodeExact(const QString& text) {
  std::string bytes = FromUnicode(text);
  // A lost character has become "?", so converting back gives a different text.
  if (ToUnicode(bytes) != text) return std::nullopt;
  return bytes;
}

QString ToShownUnicode(std::string_view bytes, std::size_t most) {
  if (bytes.size() <= most) return ToUnicode(bytes);
  // Walks from the start, because a lead byte can be told from a trail byte only by position. With
  // `most` at 5 and three double-byte characters, end goes 2, 4 and stops there, as 6 would be too
  // far. In UTF-8 no byte counts as a lead byte, so end reaches `most` itself; bytes[end] still
  // exists, the text being longer than that.
  std::size_t end = 0;
  while (end < most) {
    const std::size_t length = IsLeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
    if (end + length > most) break;
    end += length;
  }
  // In UTF-8 a cut inside a character moves back to its first byte.
  if (IsUtf8(currentCodePage))
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
  return ToUnicode(bytes.substr(0, end)) + QChar(0x2026);
}

bool IsAscii(std::string_view text) {
  // Eight bytes at a time: keys, names and paths are asked about at every lookup.
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    // Copied instead of read through a cast pointer, as the text may start at any alignment.
    std::memcpy(&word, text.data() + i, sizeof word);
    if ((word & kHighBits) != 0) return false;
  }
  // The last bytes, fewer than eight.
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

bool LocaleIsUtf8() {
  // A locale of its own, so that the process's locale stays as it is.
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale != static_cast<locale_t>(0)) {
    const bool utf8 = IsUtf8(::nl_langinfo_l(CODESET, locale));
    ::freelocale(locale);
    return utf8;
  }
  // A locale that is not installed still names its codeset, which the desktop writes in.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] == '\0') continue;
    std::string name = value;
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return false;
    return IsUtf8(Upper(name.substr(dot + 1, name.find('@', dot) - dot - 1)));
  }
  return false;
}

bool IsNonAsciiUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return false;
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return !decoder.hasError();
}

// Trail bytes can have the same values, so the answer holds only for a byte known to start a
// character.
bool IsLeadByte(unsigned char byte) {
  if (!currentHasLeadBytes) return false;
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::string FoldCase(std::string_view text) {
  std::string out(text);
  // ASCII text folds alike in every code page: the common case of every key.
  if (IsAscii(text)) {
    for (char& c : out) c = FoldAscii(c);
    return out;
  }
  if (IsShiftJis(currentCodePage)) {
    for (size_t i = 0; i < out.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(out[i]);
      // Both bytes are taken together and the second is skipped, because it may look like an ASCII
      // letter: folding the 0x41 of 0x83 0x41 would make another character. A lead byte at the
      // very end has no partner and stays as it is.
      if (IsLeadByte(c) && i + 1 < out.size()) {
        unsigned code = (c << 8) | static_cast<unsigned char>(out[i + 1]);
        unsigned folded = FoldShiftJis(code);
        out[i] = static_cast<char>(folded >> 8);
        out[i + 1] = static_cast<char>(folded & 0xFF);
        ++i;
      } else {
        out[i] = FoldAscii(out[i]);
      }
    }
    return out;
  }
  if (IsUtf8(currentCodePage)) {
    QByteArray folded =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded().toUtf8();
    return std::string(folded.constData(), static_cast<size_t>(folded.size()));
  }
  // In other code pages only the ASCII letters fold.
  for (char& c : out) c = FoldAscii(c);
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  // Folding keeps the length in every code page but UTF-8.
  if (a.size() != b.size() && !IsUtf8(currentCodePage)) return false;
  // While both are ASCII, letters fold one by one; an ASCII difference before any other byte
  // stays a difference once the rest is folded, since every earlier byte folded to itself.
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if ((static_cast<unsigned char>(a[i]) | static_cast<unsigned char>(b[i])) >= 0x80)
      return FoldCase(a) == FoldCase(b);
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  // One is the other's ASCII start: what the longer has more folds to something, never nothing.
  return a.size() == b.size();
}

}  // namespace platform
