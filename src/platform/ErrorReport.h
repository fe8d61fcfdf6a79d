#pragma once

#include <exception>
#include <utility>

namespace platform {

// The default error report: the error's text in a plain message box, and the program goes on.
void ReportException(std::exception_ptr error);

// Runs an event handler so that no exception reaches the event loop.
template <typename Handler>
void Guarded(Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ReportException(std::current_exception());
  }
}

}  // namespace platform
