#include "platform/Errors.h"

#include <cstring>

#include "platform/Paths.h"

namespace platform {
namespace {

InOutErrorText inOutErrorText = nullptr;

std::string InOutText(const std::string& path, int errorCode, const std::string& reason) {
  const std::string detail = "I/O error " + std::to_string(errorCode) + " (" + reason + ")";
  // Reading the language file can fail too, with an error of this kind: that one, and a text
  // that cannot be made, keep the system's wording.
  static thread_local bool telling = false;
  std::string text;
  if (inOutErrorText != nullptr && !telling) {
    telling = true;
    try {
      text = inOutErrorText(path, errorCode, detail);
    } catch (...) {
      text.clear();
    }
    telling = false;
  }
  return text.empty() ? detail + ": " + ShownPath(path) : text;
}

}  // namespace

void SetInOutErrorText(InOutErrorText text) { inOutErrorText = text; }

EInOutError::EInOutError(const std::string& path, int errorCode)
    : EInOutError(path, errorCode, std::strerror(errorCode)) {}

EInOutError::EInOutError(const std::string& path, int errorCode, const std::string& reason)
    : EError(InOutText(path, errorCode, reason)), path_(path), errorCode_(errorCode) {}

EReadOnlyFolder::EReadOnlyFolder(const std::string& path, int errorCode, const std::string& folder)
    : EInOutError(path, errorCode, "no new file may be created in its folder"), folder_(folder) {}

EListError::EListError(long long index)
    : EError("List index out of bounds (" + std::to_string(index) + ")") {}

}  // namespace platform
