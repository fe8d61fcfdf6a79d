#pragma once

#include <sys/types.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// An INI file read the way the profile-string functions read it: afresh at every call, section
// and key matched ignoring case, spaces around the value dropped, one pair of enclosing quotes
// removed, the value cut to 2047 bytes. A missing or unreadable file has no keys; a folder, FIFO,
// socket or device at the path raises platform::ENotAFile at every read.
//
// Every call looks at the file's identity and stamp (device, inode, size, modification and change
// times); the parsed file is kept and reused only while they are unchanged, so that a caption
// lookup costs no read of the whole file and every change is still seen at the next call.
class TIniFile {
 public:
  explicit TIniFile(std::string path);
  ~TIniFile();

  const std::string& FileName() const { return path_; }
  // nullopt when the key is absent; a present empty value gives an empty text.
  std::optional<std::string> ReadValue(const std::string& section, const std::string& key) const;
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // How many times the file has been read and parsed.
  long long Reads() const { return reads_; }

  static constexpr size_t kMaxValueLength = 2047;

 private:
  struct Parsed;
  // The parsed file as it is now, or nullptr when it has no keys.
  const Parsed* Current() const;

  std::string path_;
  mutable std::unique_ptr<Parsed> parsed_;
  mutable long long reads_ = 0;
};

}  // namespace platform
