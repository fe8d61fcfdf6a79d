#include "platform/IniFile.h"

#include <sys/stat.h>

#include <QString>
#include <chrono>
#include <string_view>
#include <unordered_map>

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace platform {
namespace {

// A file changed this soon before it was read may change again within the same tick of the file
// system's clock without a new stamp; it is read again until it has been quiet this long.
constexpr std::chrono::seconds kQuietTime{2};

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

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

// The keys of a file as they were when it was read, folded by the code page of that time.
struct TIniFile::Parsed {
  struct stat st {};
  bool quiet = false;
  std::string codePage;
  // Folded section name -> folded key -> value.
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections;

  bool Describes(const struct stat& now) const {
    return quiet && st.st_dev == now.st_dev && st.st_ino == now.st_ino &&
           st.st_size == now.st_size && SameTime(st.st_mtim, now.st_mtim) &&
           SameTime(st.st_ctim, now.st_ctim) && codePage == CodePage();
  }

  void Parse(std::string_view rest) {
    // Only the first section of a name is read; the keys of a later one of that name are not.
    std::unordered_map<std::string, std::string>* reading = nullptr;
    while (!rest.empty()) {
      size_t end = rest.find('\n');
      std::string_view line = Trim(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (line.empty()) continue;
      if (line.front() == '[') {
        size_t close = FindSectionEnd(line);
        if (close == std::string_view::npos) continue;
        auto [entry, added] = sections.try_emplace(FoldCase(Trim(line.substr(1, close - 1))));
        reading = added ? &entry->second : nullptr;
        continue;
      }
      if (reading == nullptr) continue;
      size_t equals = line.find('=');
      if (equals == std::string_view::npos) continue;
      // The first key of a name is the one read.
      reading->try_emplace(FoldCase(Trim(line.substr(0, equals))),
                           Unquote(Trim(line.substr(equals + 1))));
    }
  }
};

TIniFile::TIniFile(std::string path, Encoding encoding)
    : path_(std::move(path)), encoding_(encoding) {}

TIniFile::~TIniFile() = default;

const TIniFile::Parsed* TIniFile::Current() const {
  struct stat now {};
  const bool there = ::stat(NativePath(path_).c_str(), &now) == 0 && S_ISREG(now.st_mode);
  if (there && parsed_ && parsed_->Describes(now)) return parsed_.get();
  parsed_.reset();
  std::string bytes;
  try {
    // Raises ENotAFile for what is no file, as before every read.
    if (!ReadWholeFile(path_, bytes)) return nullptr;
  } catch (const ENotAFile&) {
    throw;
  } catch (const EInOutError&) {
    return nullptr;
  }
  ++reads_;
  auto parsed = std::make_unique<Parsed>();
  parsed->st = now;
  parsed->codePage = CodePage();
  // The stamp was taken before the read: a change during it shows as a new stamp next time.
  const auto changed = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(now.st_mtim.tv_sec) +
          std::chrono::nanoseconds(now.st_mtim.tv_nsec)));
  parsed->quiet = there && changed + kQuietTime < std::chrono::system_clock::now();
  if (encoding_ == Encoding::Utf8WhenValid && IsNonAsciiUtf8(bytes))
    bytes = FromUnicode(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
  parsed->Parse(bytes);
  parsed_ = std::move(parsed);
  return parsed_.get();
}

std::optional<std::string> TIniFile::ReadValue(const std::string& section,
                                               const std::string& key) const {
  const Parsed* parsed = Current();
  if (parsed == nullptr) return std::nullopt;
  auto keys = parsed->sections.find(FoldCase(section));
  if (keys == parsed->sections.end()) return std::nullopt;
  auto found = keys->second.find(FoldCase(key));
  if (found == keys->second.end()) return std::nullopt;
  return found->second;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  return ReadValue(section, key).value_or(defaultValue);
}

}  // namespace platform
