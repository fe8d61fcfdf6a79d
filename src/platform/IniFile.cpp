#include "platform/IniFile.h"

#include <string_view>

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/TextFile.h"

namespace platform {
namespace {

std::string_view Trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The "]" that closes a section name, never the second byte of a double-byte character.
size_t FindSectionEnd(std::string_view line) {
  for (size_t i = 1; i < line.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(line[i]))) {
      ++i;
    } else if (line[i] == ']') {
      return i;
    }
  }
  return std::string_view::npos;
}

std::string Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (value.size() > TIniFile::kMaxValueLength) value = value.substr(0, TIniFile::kMaxValueLength);
  return std::string(value);
}

}  // namespace

std::optional<std::string> TIniFile::ReadValue(const std::string& section,
                                               const std::string& key) const {
  std::string bytes;
  try {
    if (!ReadWholeFile(path_, bytes)) return std::nullopt;
  } catch (const ENotAFile&) {
    throw;
  } catch (const EInOutError&) {
    return std::nullopt;
  }
  std::string_view rest(bytes);
  bool inSection = false;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty()) continue;
    if (line.front() == '[') {
      size_t close = FindSectionEnd(line);
      if (close == std::string_view::npos) continue;
      // The first section of that name is the one read.
      if (inSection) return std::nullopt;
      inSection = SameText(Trim(line.substr(1, close - 1)), section);
      continue;
    }
    if (!inSection) continue;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    if (SameText(Trim(line.substr(0, equals)), key)) return Unquote(Trim(line.substr(equals + 1)));
  }
  return std::nullopt;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  return ReadValue(section, key).value_or(defaultValue);
}

}  // namespace platform
