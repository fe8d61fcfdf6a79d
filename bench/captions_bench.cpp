// Every key of the language file's Caption section looked up through the program's reader, as
// the windows' translation does, against one plain read of the same file; the median of rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "Timing.h"
#include "platform/TextFile.h"
#include "settings/UIniFileReader.h"

namespace {

constexpr int kRounds = 7;

// The keys of the Caption section, as the lines give them.
std::vector<std::string> CaptionKeys(const std::string& bytes) {
  std::vector<std::string> keys;
  bool inCaption = false;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      inCaption = line == "[Caption]";
    } else if (inCaption && line.find('=') != std::string::npos) {
      keys.push_back(line.substr(0, line.find('=')));
    }
  }
  return keys;
}

}  // namespace

int main() {
  TempDir folder;
  const std::string language = folder.Path() + "English.lng";
  std::filesystem::copy_file(PWB_SOURCE_DIR "/dist/English.lng", language);
  folder.Write("version.txt", "appliname=bench\r\n");
  folder.Write("PelorinWebBuilder.ini", "[PelorinWebBuilder]\r\nLang=English.lng\r\n");
  // Files of an installed program have not changed for a while.
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    std::filesystem::last_write_time(entry.path(), past);
  TIniFileReader reader(folder.Path() + "PelorinWebBuilder");

  std::string bytes;
  platform::ReadWholeFile(language, bytes);
  const std::vector<std::string> keys = CaptionKeys(bytes);
  std::vector<double> ratios;
  double lookups = 0;
  double plain = 0;
  for (int round = 0; round < kRounds; ++round) {
    size_t found = 0;
    lookups = TimeOf([&] {
      for (const std::string& key : keys) found += reader.ReadCaption(key, "").size();
    });
    plain = TimeOf([&] {
      std::string again;
      platform::ReadWholeFile(language, again);
      found += again.size();
    });
    if (found == 0) return 1;
    ratios.push_back(lookups / plain);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("%zu captions looked up: %.3f ms; one plain read of the file: %.3f ms: %.1fx\n",
              keys.size(), lookups * 1e3, plain * 1e3, ratios[ratios.size() / 2]);
  return 0;
}
