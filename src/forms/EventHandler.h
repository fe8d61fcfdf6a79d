#pragma once

#include <utility>

#include "platform/ErrorReport.h"

// A slot that runs the handler inside the default error report, so that no exception reaches
// Qt's event loop.
template <typename Handler>
auto EventHandler(Handler handler) {
  return [handler = std::move(handler)]() { platform::Guarded(handler); };
}
