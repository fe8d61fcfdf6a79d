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
  // InCodePage: the bytes are texts of the code page. Utf8WhenValid: a file that is UTF-8 and
  // holds more than ASCII was written under a UTF-8 locale, and its texts are turned into the code
  // page; any other file is read in the code page.
  enum class Encoding { InCodePage, Utf8WhenValid };

  explicit TIniFile(std::string path, Encoding encoding = Encoding::InCodePage);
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
  Encoding encoding_;
  mutable std::unique_ptr<Parsed> parsed_;
  mutable long long reads_ = 0;
};

}  // namespace platform
