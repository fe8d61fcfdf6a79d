// Opening a library of many magazines as the main window opens it (the tree, the locations and
// every magazine document) against a plain reader of the same files, and the memory a document
// tree takes per byte of its file for shapes of keys; the median of rounds.
//
//   library_bench [MAGAZINES]        100,000 unless told
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestHost.h"
#include "Timing.h"
#include "documents/UTreeIniFile.h"

namespace {

constexpr int kRounds = 5;

// The heap in use, in bytes.
std::size_t HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// What a plain program does to read a file: open, size, read, close.
void PlainRead(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) std::abort();
  bytes.resize(static_cast<std::size_t>(st.st_size));
  if (read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  close(fd);
}

struct Shape {
  const char* name;
  std::string (*line)(int i);
};

const Shape kShapes[] = {
    {"empty segments",
     [](int i) { return "k" + std::to_string(i) + std::string(200, '.') + "=v"; }},
    {"deep one-letter keys",
     [](int i) {
       std::string key = "k" + std::to_string(i);
       for (int depth = 0; depth < 100; ++depth) key += ".a";
       return key + "=v";
     }},
    {"many short keys", [](int i) { return "k" + std::to_string(i) + "=v"; }},
    {"long values", [](int i) { return "k" + std::to_string(i) + "=" + std::string(1000, 'v'); }},
};

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (count < 1) {
    std::fprintf(stderr, "usage: library_bench [MAGAZINES]\n");
    return 2;
  }
  TempDir folder;
  std::filesystem::create_directories(folder.Path() + "magazine");
  std::string library = "Name=Bench\r\nDir.Magazine=magazine\\\r\n";
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    const std::string name = "m" + std::to_string(i) + ".pmg";
    library += "File.Magazine=" + name + "\r\n";
    files.push_back(folder.Write("magazine/" + name, "Name=Magazine " + std::to_string(i) +
                                                         "\r\nFile.Article=a.txt\r\n"
                                                         "File.Destination=m.html\r\n"));
  }
  files.push_back(folder.Write("bench.plb", library));

  std::vector<double> ratios;
  double opened = 0;
  double plain = 0;
  for (int round = 0; round < kRounds; ++round) {
    opened = TimeOf([&] {
      TestHost host;
      host.Open(files.back());
      if (host.magazines.Count() != count) std::fprintf(stderr, "magazines missing\n");
    });
    plain = TimeOf([&] {
      std::string bytes;
      for (const std::string& file : files) PlainRead(file, bytes);
    });
    ratios.push_back(opened / plain);
  }
  std::printf("%d magazines: opened %.3f s, plain reader %.3f s: %.2fx\n", count, opened, plain,
              Median(ratios));

  for (const Shape& shape : kShapes) {
    std::string bytes;
    for (int i = 0; bytes.size() < (8u << 20); ++i) bytes += shape.line(i) + "\r\n";
    const std::size_t before = HeapBytes();
    TTreeIniFile tree;
    tree.LoadFromBytes(bytes);
    const std::size_t held = HeapBytes() - before;
    std::printf("%s: %.1f bytes of memory per byte of file\n", shape.name,
                static_cast<double>(held) / static_cast<double>(bytes.size()));
  }
  return 0;
}
