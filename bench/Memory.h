#pragma once

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>

// What the benchmarks share to measure memory.

inline constexpr double kMb = 1024.0 * 1024.0;

// A line of /proc/self/status in bytes, such as VmHWM (the peak resident memory so far) or VmRSS;
// 0 when it cannot be read.
inline std::size_t StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0)
      return std::strtoull(line.c_str() + key.size() + 1, nullptr, 10) * 1024;
  return 0;
}
