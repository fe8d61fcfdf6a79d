#pragma once

#include <optional>
#include <string_view>
#include <vector>

// The keys of the program's settings file, all in its one section.
enum class ProgramSetting {
  Lang,
  FontSize,
  CodePage,
  EditorPath,
  PerlPath,
  Engine,
  EngineSetting,
  Jobs,
  Document,
  WebDocument,
  SrcPath,
};

struct ProgramSettingRow {
  ProgramSetting setting;
  const char* key;
  const char* defaultValue;  // what a missing or empty key reads as
};

// Every setting, in the order of the installed settings file.
const std::vector<ProgramSettingRow>& ProgramSettings();
const ProgramSettingRow& ProgramSettingOf(ProgramSetting setting);

// More engines at once than this gain nothing and run into the limits on open files and
// processes.
inline constexpr int kMostJobs = 64;

// A number of engines at once as typed: nothing when it is no whole number of at least 1.
std::optional<long long> JobCount(std::string_view text);
// JobCount, and kMostJobs for any number above it.
std::optional<int> JobsOf(std::string_view text);
