#pragma once

#include <optional>
#include <string>

namespace platform {

// An INI file read the way the profile-string functions read it: afresh at every call, section
// and key matched ignoring case, spaces around the value dropped, one pair of enclosing quotes
// removed, the value cut to 2047 bytes. A missing or unreadable file has no keys; a folder, FIFO,
// socket or device at the path raises platform::ENotAFile at every read.
class TIniFile {
 public:
  explicit TIniFile(std::string path) : path_(std::move(path)) {}

  const std::string& FileName() const { return path_; }
  // nullopt when the key is absent; a present empty value gives an empty text.
  std::optional<std::string> ReadValue(const std::string& section, const std::string& key) const;
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;

  static constexpr size_t kMaxValueLength = 2047;

 private:
  std::string path_;
};

}  // namespace platform
