/*
 * Expands a format text in one pass from left to right, copying plain bytes and taking the
 * arguments in order as placeholders turn up. Arguments left over at the end are ignored.
 */
#include "platform/MessageFormat.h"

#include "platform/Errors.h"

namespace platform {

std::string FormatText(const std::string& format, const std::vector<FormatArg>& args) {
  std::string out;
  out.reserve(format.size());
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 >= format.size())
      throw EFormatError("Format '" + format + "' invalid or incompatible with argument");
    // Steps onto the conversion letter, so the loop goes on behind it. "%%" uses up no argument:
    // "%%%s" with the one argument "a" gives "%a".
    char conversion = format[++i];
    if (conversion == '%') {
      out += '%';
      continue;
    }
    if (conversion != 's' && conversion != 'd')
      throw EFormatError("Format '" + format + "' invalid or incompatible with argument");
    if (next >= args.size()) throw EFormatError("No argument for format '" + format + "'");
    const FormatArg& arg = args[next++];
    if (conversion == 's') {
      if (!std::holds_alternative<std::string>(arg))
        throw EFormatError("Format '" + format + "' invalid or incompatible with argument");
      out += std::get<std::string>(arg);
    } else {
      if (!std::holds_alternative<long long>(arg))
        throw EFormatError("Format '" + format + "' invalid or incompatible with argument");
      out += std::to_string(std::get<long long>(arg));
    }
  }
  return out;
}

}  // namespace platform
