#pragma once

#include <malloc.h>

#include <cstddef>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestHost.h"

// The bytes of a file of the documents' test data.
inline std::string Fixture(const std::string& name) {
  return ReadBytes(std::string(PWB_TEST_DATA) + "/documents/" + name);
}

// Lines joined with CR LF after each, as every written document ends its lines.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

#if !defined(__SANITIZE_ADDRESS__)
// The bytes the heap holds; the sanitizer's heap does not count here.
inline std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}
#endif
