#include "platform/Errors.h"

#include <cstring>

#include "platform/Paths.h"

namespace platform {

EInOutError::EInOutError(const std::string& path, int errorCode)
    : EInOutError(path, errorCode, std::strerror(errorCode)) {}

EInOutError::EInOutError(const std::string& path, int errorCode, const std::string& reason)
    : EError("I/O error " + std::to_string(errorCode) + " (" + reason + "): " + ShownPath(path)),
      path_(path),
      errorCode_(errorCode) {}

EReadOnlyFolder::EReadOnlyFolder(const std::string& path, int errorCode, const std::string& folder)
    : EInOutError(path, errorCode, "no new file may be created in its folder"), folder_(folder) {}

EListError::EListError(long long index)
    : EError("List index out of bounds (" + std::to_string(index) + ")") {}

}  // namespace platform
