#pragma once

#include <string>
#include <vector>

// What the program was started with, native: the code page is known only once the program's
// settings are read.
struct CommandLine {
  std::string ProgramFile;
  std::vector<std::string> Arguments;
};
