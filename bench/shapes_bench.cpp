// Time to open libraries of extreme shapes as the main window opens them (the tree, the
// locations, every magazine document):
//   dots      one key of a 10 MB line of dots
//   segments  ten keys of 200,000 segments each
//   value     a magazine whose name is 50 MB long
//
//   shapes_bench write FOLDER       writes FOLDER/dots.plb, segments.plb, value.plb (+ value.pmg)
//   shapes_bench open FILE...       opens each and prints the time it took, or the error
//
// Peak memory of one opening: /usr/bin/time -v shapes_bench open FOLDER/dots.plb
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "TestHost.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

int Write(const std::string& folder) {
  const std::string dir = folder.back() == '/' ? folder : folder + "/";
  WriteFile(dir + "dots.plb", std::string(10u << 20, '.') + "=x\r\n");
  std::string segments;
  for (int key = 0; key < 10; ++key) {
    segments += "Key" + std::to_string(key);
    for (int i = 1; i < 200000; ++i) segments += ".s";
    segments += "=v\r\n";
  }
  WriteFile(dir + "segments.plb", segments);
  WriteFile(dir + "value.plb", "Name=Long name\r\nFile.Magazine=value.pmg\r\n");
  WriteFile(dir + "value.pmg", "Name=" + std::string(50u << 20, 'n') + "\r\n");
  return 0;
}

int Open(int count, char** files) {
  for (int i = 0; i < count; ++i) {
    TestHost host;
    const auto start = std::chrono::steady_clock::now();
    std::string outcome = "opened";
    try {
      host.Open(files[i]);
    } catch (const std::exception& error) {
      outcome = std::string("refused: ") + error.what();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%s: %.3f s, %d magazines, %s\n", files[i], took.count(), host.magazines.Count(),
                outcome.substr(0, 300).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "write" && argc == 3) return Write(argv[2]);
  if (command == "open" && argc > 2) return Open(argc - 2, argv + 2);
  std::fprintf(stderr, "usage: shapes_bench write FOLDER | open FILE...\n");
  return 2;
}
