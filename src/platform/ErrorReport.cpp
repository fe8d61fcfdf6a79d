#include "platform/ErrorReport.h"

#include <stdexcept>
#include <string>

#include "platform/UiService.h"

namespace platform {

void ReportException(std::exception_ptr error) {
  std::string text;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "Unknown error";
  }
  try {
    Ui().ShowMessage(text);
  } catch (...) {
    // A report that cannot be shown must not end the program.
  }
}

}  // namespace platform
