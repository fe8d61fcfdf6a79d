#pragma once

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
