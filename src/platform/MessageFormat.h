#pragma once

#include <string>
#include <variant>
#include <vector>

namespace platform {

using FormatArg = std::variant<std::string, long long>;

// "%s" takes the next text argument, "%d" the next integer, "%%" gives "%". Any other use of
// "%", a missing argument or one of the other kind raises EFormatError. The text is never handed
// to a printf-family function.
std::string FormatText(const std::string& format, const std::vector<FormatArg>& args);

}  // namespace platform
