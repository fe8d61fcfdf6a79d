// The build state of a library of 3 magazines whose state file holds the records of millions of
// magazines it no longer lists: the first build of what changed (reading the state, checking
// the three, saving) against the file's size in time and peak memory, the next one on the state
// that the first left, and a read of every record as the window's marks read it.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Memory.h"
#include "TempDir.h"
#include "Timing.h"
#include "external/BuildState.h"
#include "platform/TextFile.h"
#include "platform/UserFolders.h"

namespace {

// The process's peak resident memory so far, in MB.
double PeakMb() { return static_cast<double>(StatusBytes("VmHWM")) / kMb; }

}  // namespace

int main(int argc, char** argv) {
  const long records = argc > 1 ? std::atol(argv[1]) : 3'000'000;
  TempDir dir;
  setenv("XDG_STATE_HOME", (dir.Path() + "state").c_str(), 1);
  const std::string library = dir.Write("lib/library.plb", "");
  const std::string page = dir.Write("lib/out/page.html", "page");
  std::vector<std::string> listed;
  for (const char* name : {"a.pmg", "b.pmg", "c.pmg"}) listed.push_back(dir.Path() + "lib/" + name);
  {
    BuildState state(library);
    for (const std::string& magazine : listed)
      state.Record(magazine, "Default", "inputs", EngineResult::Built, page);
    state.Save();
  }
  const std::string file =
      platform::ProgramStateFolder() + "builds/" + DigestText(library) + ".state";
  {
    // Written a line at a time, so that the bench's own peak stays small.
    std::ofstream out(file, std::ios::app | std::ios::binary);
    const std::string fields = "B\t1700000000.123456789\t0123456789abcdef0123456789abcdef\t" +
                               platform::FileIdentity(page) + "\tDefault\t" + dir.Path() +
                               "lib/old/";
    for (long i = 0; i < records; ++i) out << fields << i << ".pmg\n";
  }
  const double megabytes = static_cast<double>(std::filesystem::file_size(file)) / (1 << 20);
  std::filesystem::copy_file(file, dir.Path() + "grown.state");
  auto build = [&] {
    BuildState state(library);
    state.Listed(listed);
    for (const std::string& magazine : listed)
      if (!state.UpToDate(magazine, "Default", "inputs", page))
        std::printf("  %s was not up to date\n", magazine.c_str());
    state.Record(listed[0], "Default", "inputs", EngineResult::Built, page);
    state.Save();
  };
  std::printf("state file: %ld records, %.1f MB; peak before: %.1f MB\n", records, megabytes,
              PeakMb());
  const double first = TimeOf(build);
  std::printf("first build of what changed: %.3f s, peak %.1f MB\n", first, PeakMb());
  std::printf("state file after it: %ju bytes\n",
              static_cast<std::uintmax_t>(std::filesystem::file_size(file)));
  std::printf("next build of what changed: %.6f s\n", TimeOf(build));
  std::filesystem::copy_file(dir.Path() + "grown.state", file,
                             std::filesystem::copy_options::overwrite_existing);
  const double every = TimeOf([&] {
    const BuildState state(library);
    if (!state.LastOf(listed[0], "Default")) std::printf("  no record of a.pmg\n");
  });
  std::printf("every record read, as the marks read them: %.3f s, peak %.1f MB\n", every, PeakMb());
  return 0;
}
