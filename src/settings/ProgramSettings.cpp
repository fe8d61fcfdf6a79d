#include "settings/ProgramSettings.h"

#include <QString>
#include <algorithm>

const std::vector<ProgramSettingRow>& ProgramSettings() {
  using S = ProgramSetting;
  using V = SettingValue;
  static const std::vector<ProgramSettingRow> rows = {
      {S::Lang, "Lang", "", V::ProgramFile},
      // Empty is CP932.
      {S::CodePage, "CodePage", "", V::Text},
      {S::EditorPath, "EditorPath", "", V::Text},
      {S::PerlPath, "PerlPath", "", V::Text},
      {S::Engine, "Engine", "", V::ProgramFile},
      {S::EngineSetting, "EngineSetting", "", V::ProgramFile},
      {S::Jobs, "Jobs", "1", V::Jobs},
      {S::Document, "Document", "", V::ProgramFile},
      {S::WebDocument, "WebDocument", "", V::Text},
      {S::SrcPath, "SrcPath", "", V::ProgramFile},
  };
  return rows;
}

const ProgramSettingRow& ProgramSettingOf(ProgramSetting setting) {
  return *std::find_if(ProgramSettings().begin(), ProgramSettings().end(),
                       [setting](const ProgramSettingRow& row) { return row.setting == setting; });
}

std::optional<int> JobsOf(std::string_view text) {
  bool number = false;
  const long long jobs =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLongLong(&number);
  if (!number || jobs < 1) return std::nullopt;
  return static_cast<int>(std::min<long long>(jobs, kMostJobs));
}
