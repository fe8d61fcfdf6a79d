#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// What the benchmarks share to time their work.

// The wall time that `work` takes, in seconds.
template <typename Work>
double TimeOf(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The middle value, so that one run disturbed by the machine's other work does not count.
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
