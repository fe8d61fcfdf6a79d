#pragma once

#include <functional>

// Runs the event loop until the condition holds; false after 20 seconds without it.
bool WaitUntil(const std::function<bool()>& condition);
