#pragma once

#include <string>
#include <vector>

// What a fuzz target gives the driver besides LLVMFuzzerTestOneInput: inputs to start from, and
// pieces that the mutations insert.
std::vector<std::string> FuzzSeeds();
std::vector<std::string> FuzzTokens();
