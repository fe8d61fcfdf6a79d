/*
 * Holds the table of setting keys with their defaults, looks up a row by its setting, and turns
 * the typed number of jobs into a usable count.
 */
#include "settings/ProgramSettings.h"

#include <QString>
#include <algorithm>

const std::vector<ProgramSettingRow>& ProgramSettings() {
  using S = ProgramSetting;
  // Built once at the first call and kept until the program ends, so references to its rows stay
  // valid.
  static const std::vector<ProgramSettingRow> rows = {
      {S::Lang, "Lang", ""},
      // Pixels, or "desktop"; empty is the language's own size.
      {S::FontSize, "FontSize", ""},
      // Empty is CP932.
      {S::CodePage, "CodePage", ""},
      {S::EditorPath, "EditorPath", ""},
      {S::PerlPath, "PerlPath", ""},
      {S::Engine, "Engine", ""},
      {S::EngineSetting, "EngineSetting", ""},
      {S::Jobs, "Jobs", "1"},
      {S::Document, "Document", ""},
      {S::WebDocument, "WebDocument", ""},
      {S::SrcPath, "SrcPath", ""},
  };
  return rows;
}

const ProgramSettingRow& ProgramSettingOf(ProgramSetting setting) {
  // The result is used without a check for the end, so every ProgramSetting needs its row in the
  // table.
  return *std::find_if(ProgramSettings().begin(), ProgramSettings().end(),
                       [setting](const ProgramSettingRow& row) { return row.setting == setting; });
}

std::optional<long long> JobCount(std::string_view text) {
  bool number = false;
  const long long jobs =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLongLong(&number);
  // A number too large for long long also fails the conversion and gives nothing, not the cap.
  if (!number || jobs < 1) return std::nullopt;
  return jobs;
}

std::optional<int> JobsOf(std::string_view text) {
  const std::optional<long long> jobs = JobCount(text);
  if (!jobs) return std::nullopt;
  // Capped before the narrowing, so the value fits an int: 100 becomes 64, 8 stays 8.
  return static_cast<int>(std::min<long long>(*jobs, kMostJobs));
}
