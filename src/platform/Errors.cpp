#include "platform/Errors.h"

#include <cstring>

#include "platform/Paths.h"

namespace platform {

EInOutError::EInOutError(const std::string& path, int errorCode)
    : EError("I/O error " + std::to_string(errorCode) + " (" + std::strerror(errorCode) +
             "): " + ShownPath(path)),
      path_(path),
      errorCode_(errorCode) {}

EListError::EListError(long long index)
    : EError("List index out of bounds (" + std::to_string(index) + ")") {}

}  // namespace platform
