#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Base of every error the program reports through the default error report. The text is in the
// code page, like every other text of the program.
class EError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of an input/output error as the user reads it, from the path (in the code page), the
// system's error code and the system's own wording of it (`detail`); empty when it has no text
// for them.
using InOutErrorText = std::string (*)(const std::string& path, int errorCode,
                                       const std::string& detail);
// Set by the layer that reads the language file; without it, or when it gives nothing, the text
// is the system's wording and the path.
void SetInOutErrorText(InOutErrorText text);

// A file that exists but cannot be read, or cannot be written.
class EInOutError : public EError {
 public:
  EInOutError(const std::string& path, int errorCode);
  // With a reason of its own in place of the system's text for the code.
  EInOutError(const std::string& path, int errorCode, const std::string& reason);
  const std::string& Path() const { return path_; }
  int ErrorCode() const { return errorCode_; }

 private:
  std::string path_;
  int errorCode_;
};

// Something other than a regular file where a file is to be read or written: a folder, a FIFO, a
// socket or a device.
class ENotAFile : public EInOutError {
 public:
  using EInOutError::EInOutError;
};

// A file that may be written in a folder where no file may be created. Only a new file put in
// its place replaces a document whole, so the file is not written at all: writing over it in
// place would leave it broken if the save were cut short.
class EReadOnlyFolder : public EInOutError {
 public:
  EReadOnlyFolder(const std::string& path, int errorCode, const std::string& folder);
  // In the code page, ending in a delimiter.
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
};

// A message text whose placeholders do not fit its arguments.
class EFormatError : public EError {
 public:
  using EError::EError;
};

// An index outside a list.
class EListError : public EError {
 public:
  explicit EListError(long long index);
};

}  // namespace platform
