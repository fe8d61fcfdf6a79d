// The start-up's read of the recent libraries and of their locations, from stores of SIZE MB of
// line breaks each: the peak memory of the reads against this process's peak before them.
//
//   recent_bench [SIZE]       10 MB unless told
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Memory.h"
#include "TempDir.h"
#include "Timing.h"
#include "settings/RecentLibraries.h"

namespace {

// Written in pieces, so that the floor holds no copy of the file.
void WriteLineBreaks(const std::string& path, std::size_t bytes) {
  std::ofstream file(path, std::ios::binary);
  const std::string piece(64 * 1024, '\n');
  for (std::size_t written = 0; written < bytes; written += piece.size()) file << piece;
}

}  // namespace

int main(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::atol(argv[1]) : 10;
  if (megabytes < 1) {
    std::fprintf(stderr, "usage: recent_bench [SIZE_MB]\n");
    return 2;
  }
  TempDir folder;
  const std::string store = folder.Path() + "recent_libraries";
  WriteLineBreaks(store, static_cast<std::size_t>(megabytes) << 20);
  WriteLineBreaks(store + "_locations", static_cast<std::size_t>(megabytes) << 20);
  const RecentLibraries recent(store);
  const std::size_t floor = StatusBytes("VmHWM");
  std::size_t listed = 0;
  const double seconds = TimeOf([&] {
    listed = recent.Existing().size();
    listed += recent.LocationOf(folder.Path() + "a.plb").size();
  });
  const std::size_t peak = StatusBytes("VmHWM");
  std::printf("stores of %ld MB of line breaks: %zu entries read in %.3f s\n", megabytes, listed,
              seconds);
  std::printf("peak %.1f MB, floor %.1f MB: %.1f MB for the reads\n",
              static_cast<double>(peak) / kMb, static_cast<double>(floor) / kMb,
              static_cast<double>(peak - floor) / kMb);
  return 0;
}
