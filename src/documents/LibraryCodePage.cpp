#include "documents/LibraryCodePage.h"

#include <exception>

#include "platform/CodePage.h"
#include "platform/TextFile.h"

namespace {

std::string_view Trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

// The value of the first CodePage line. Lines split at "\n" and keys at "=" in every code page:
// neither byte is ever part of a double-byte character.
std::string NamedCodePage(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    const std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    const size_t equals = line.find('=');
    if (equals != std::string_view::npos && SameAscii(Trim(line.substr(0, equals)), kCodePageKey))
      return std::string(Trim(line.substr(equals + 1)));
  }
  return std::string();
}

}  // namespace

std::string LibraryCodePage(std::string_view bytes) {
  const std::string named = NamedCodePage(bytes);
  if (!named.empty() && platform::KnownCodePage(named)) return named;
  if (platform::IsNonAsciiUtf8(bytes)) return "UTF-8";
  return platform::ProgramCodePage();
}

std::string LibraryCodePageOfFile(const std::string& native) {
  std::string bytes;
  try {
    // Under UTF-8 a native path is a text of the code page as it is.
    const platform::CodePageScope utf8("UTF-8");
    if (!platform::ReadWholeFile(native, bytes)) bytes.clear();
  } catch (const std::exception&) {
    return platform::ProgramCodePage();
  }
  return LibraryCodePage(bytes);
}

std::string NewLibraryCodePage() {
  return platform::LocaleIsUtf8() ? "UTF-8" : platform::ProgramCodePage();
}
