#pragma once

#include <vector>

// Every caption key of every translated window, in the windows' own order; each list starts
// with the window's own name.
extern const std::vector<std::vector<const char*>> kCaptionKeys;
