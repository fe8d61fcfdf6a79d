// Opening libraries of hostile shapes as the main window opens them (the tree, the locations,
// every magazine document): for each shape the peak memory of the opening per byte of its files
// and its time, against a plain read of the same files into one buffer. Each measurement runs in
// a child process of its own, from the peak that the child starts with.
//
//   shapes_bench [SIZE_MB]        100 MB of each shape unless told
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "Memory.h"
#include "TempDir.h"
#include "TestHost.h"
#include "Timing.h"

namespace {

struct Shape {
  const char* name;
  // Line i of the shape's library, without its line end; nullptr: `write` makes the files.
  std::string (*line)(long i);
  // Writes the files of the shape (the library at `library`) with about `bytes` bytes in all.
  void (*write)(const std::string& library, std::size_t bytes);
};

std::string OneLetterKey(long i, int depth) {
  std::string key = "k" + std::to_string(i);
  for (int d = 0; d < depth; ++d) key += '.', key += static_cast<char>('a' + d % 26);
  return key + "=v";
}

std::string NamedKey(long i, int depth) {
  std::string key = "k" + std::to_string(i);
  for (int d = 0; d < depth; ++d) key += ".nnnnnnnn";
  return key + "=v";
}

const Shape kShapes[] = {
    {"lines of 200 dots",
     [](long i) { return "k" + std::to_string(i) + std::string(200, '.') + "=v"; }, nullptr},
    {"empty segments (255 a line)",
     [](long i) { return "k" + std::to_string(i) + std::string(255, '.') + "=v"; }, nullptr},
    {"10 empty segments a line",
     [](long i) { return "k" + std::to_string(i) + std::string(10, '.') + "=v"; }, nullptr},
    {"deep one-letter keys", [](long i) { return OneLetterKey(i, 100); }, nullptr},
    {"long names (8 bytes)", [](long i) { return NamedKey(i, 30); }, nullptr},
    {"many short keys", [](long i) { return "k" + std::to_string(i) + "=v"; }, nullptr},
    {"many magazines", [](long i) { return "File.Magazine=m" + std::to_string(i); }, nullptr},
    {"values without a key", [](long) { return std::string("=v"); }, nullptr},
    {"one line of dots", nullptr,
     [](const std::string& library, std::size_t bytes) {
       std::ofstream(library, std::ios::binary) << std::string(bytes, '.') << "=x\n";
     }},
    {"a magazine name of the whole size", nullptr,
     [](const std::string& library, std::size_t bytes) {
       std::ofstream(library, std::ios::binary) << "Name=Long name\r\nFile.Magazine=value.pmg\r\n";
       std::ofstream(library.substr(0, library.rfind('/') + 1) + "value.pmg", std::ios::binary)
           << "Name=" << std::string(bytes, 'n') << "\r\n";
     }},
};

// Writes the lines in pieces, so that no child starts with a copy of the file; the last line
// makes the top level look a name up, as a library's first read does.
void WriteLines(const std::string& path, std::string (*line)(long), std::size_t bytes) {
  std::ofstream file(path, std::ios::binary);
  std::string piece;
  std::size_t written = 0;
  for (long i = 0; written < bytes; ++i) {
    piece += line(i);
    piece += '\n';
    if (piece.size() >= (1u << 20)) {
      file << piece;
      written += piece.size();
      piece.clear();
    }
  }
  file << piece << "Name=Shape\n";
}

std::size_t FileSizes(const std::vector<std::string>& paths) {
  std::size_t total = 0;
  struct stat st {};
  for (const std::string& path : paths)
    if (stat(path.c_str(), &st) == 0) total += static_cast<std::size_t>(st.st_size);
  return total;
}

struct Measure {
  double peakBefore = 0;  // bytes
  double peak = 0;
  double seconds = 0;
  char outcome[200] = {};
};

// Runs `work` in a child and returns what it measured.
template <typename Work>
Measure InChild(Work work) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) std::abort();
  std::fflush(stdout);
  const pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) {
    close(pipeEnds[0]);
    Measure measure;
    measure.peakBefore = static_cast<double>(StatusBytes("VmHWM"));
    measure.seconds = TimeOf([&] { work(measure.outcome, sizeof measure.outcome); });
    measure.peak = static_cast<double>(StatusBytes("VmHWM"));
    if (write(pipeEnds[1], &measure, sizeof measure) != static_cast<ssize_t>(sizeof measure))
      _exit(1);
    _exit(0);
  }
  close(pipeEnds[1]);
  Measure measure;
  const bool read_ =
      read(pipeEnds[0], &measure, sizeof measure) == static_cast<ssize_t>(sizeof measure);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!read_) std::snprintf(measure.outcome, sizeof measure.outcome, "the child died (%d)", status);
  return measure;
}

// What a plain program does to read the files: open, size, read into one buffer, close.
void PlainRead(const std::vector<std::string>& paths) {
  std::string bytes;
  for (const std::string& path : paths) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) continue;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    close(fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::atol(argv[1]) : 100;
  if (megabytes < 1) {
    std::fprintf(stderr, "usage: shapes_bench [SIZE_MB]\n");
    return 2;
  }
  const std::size_t size = static_cast<std::size_t>(megabytes) << 20;
  std::printf("%-36s %9s %9s %9s %9s %8s %8s  %s\n", "shape", "file MB", "start MB", "open B/B",
              "plain B/B", "open s", "plain s", "outcome");
  double worst = 0;
  for (const Shape& shape : kShapes) {
    TempDir folder;
    const std::string library = folder.Path() + "shape.plb";
    if (shape.line != nullptr)
      WriteLines(library, shape.line, size);
    else
      shape.write(library, size);
    const std::vector<std::string> paths = {library, folder.Path() + "value.pmg"};
    const double bytes = static_cast<double>(FileSizes(paths));
    const Measure plain = InChild([&](char*, std::size_t) { PlainRead(paths); });
    const Measure opened = InChild([&](char* outcome, std::size_t room) {
      std::string text = "opened";
      try {
        TestHost host;
        host.Open(library);
      } catch (const std::exception& error) {
        text = std::string("refused: ") + error.what();
      }
      for (char& c : text)
        if (c == '\n') c = ' ';
      std::snprintf(outcome, room, "%s", text.c_str());
    });
    const double perByte = (opened.peak - opened.peakBefore) / bytes;
    if (perByte > worst) worst = perByte;
    std::printf("%-36s %9.1f %9.1f %9.2f %9.2f %8.3f %8.3f  %.150s\n", shape.name, bytes / kMb,
                opened.peakBefore / kMb, perByte, (plain.peak - plain.peakBefore) / bytes,
                opened.seconds, plain.seconds, opened.outcome);
  }
  std::printf("most memory per byte of file: %.2f\n", worst);
  return 0;
}
