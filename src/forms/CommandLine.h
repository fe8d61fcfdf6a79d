#pragma once

#include <string>
#include <vector>

// What the program was started with; texts in the code page.
struct TCommandLine {
  std::string ProgramFile;
  std::vector<std::string> Arguments;
};
