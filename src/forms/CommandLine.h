#pragma once

#include <string>
#include <vector>

// What the program was started with; texts in the code page.
struct CommandLine {
  std::string ProgramFile;
  std::vector<std::string> Arguments;
};
