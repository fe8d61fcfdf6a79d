#include "forms/main/ArgumentGrid.h"

#include <QColor>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "documents/EffectivePath.h"
#include "forms/ShownMessage.h"
#include "forms/controls/StringGrid.h"
#include "platform/Paths.h"
#include "settings/UIniFileReader.h"

namespace {

// The heading row, the settings and the location.
const std::vector<int> kRowHeights = {24, 24, 24, 24, 23, 24, 24, 24, 24};

// A file that the engine cannot read is an error, shown in dark red with a filled corner. The
// outlined corners are for what the build goes through with: a folder that the engine will
// create is a notice, in dark blue; a style sheet that the page will link in vain is a warning,
// in dark amber. Each reads at 4.5:1 on the grid's light background.
const QColor kMissingColor(170, 0, 0);
const QColor kCreatedColor(0, 70, 160);
const QColor kUnstyledColor(150, 85, 0);

struct PathLook {
  PathState state;
  QColor color;
  bool filled;
  // The tip's message key; the message takes the path as the file system spells it, or nothing.
  const char* tipKey;
  bool tipNamesPath;
};
const PathLook kPathLooks[] = {
    {PathState::Present, QColor(), false, "main_tip_present", true},
    {PathState::Missing, kMissingColor, true, "main_tip_missing", true},
    {PathState::MissingOptional, kUnstyledColor, false, "main_tip_missing_style", true},
    {PathState::Unnamed, kMissingColor, true, "main_tip_unnamed", false},
    {PathState::Omitted, QColor(), false, "main_tip_omitted", false},
    {PathState::FolderPresent, QColor(), false, "main_tip_folder_present", true},
    {PathState::FolderCreated, kCreatedColor, false, "main_tip_folder_created", true},
};

const PathLook& LookOf(PathState state) {
  for (const PathLook& look : kPathLooks)
    if (look.state == state) return look;
  return kPathLooks[0];
}

QString Message(const char* key, const std::vector<platform::FormatArg>& args = {}) {
  return ShownMessage(IniReader->ReadMessage(key, args));
}

std::vector<int> ColumnWidths() {
  std::vector<int> widths;
  for (const GridColumn& column : kGridColumns) widths.push_back(column.width);
  return widths;
}

// The tip of a source column's mark: what comes from its level.
QString MarkTip(const GridColumn& column, const ResolvedSetting& resolved) {
  QStringList lines;
  if (resolved.folderLevel == column.level) lines << Message(column.folderTip);
  if (resolved.fileLevel == column.level) lines << Message(column.fileTip);
  return lines.join(QLatin1Char('\n'));
}

void MarkPath(StringGrid& grid, int row, const QColor& color, bool filled, const QString& tip) {
  for (int index = 0; index < int(kGridColumns.size()); ++index) {
    const PathMark mark = kGridColumns[index].pathMark;
    if (mark == PathMark::None) continue;
    grid.SetCellColor(index, row, color);
    grid.SetCellTip(index, row, tip);
    if (mark == PathMark::ColourAndCorner) grid.SetCellCorner(index, row, color, filled);
  }
}

const SettingRow& SettingAtRow(int row) {
  return *std::ranges::find(kInheritedSettings, row, &SettingRow::gridRow);
}

}  // namespace

ArgumentGrid::ArgumentGrid(QWidget* parent)
    : grid_(new StringGrid(ColumnWidths(), kRowHeights, parent)) {
  ShowLocation(std::string());
  grid_->setCurrentCell(0, 0);
}

void ArgumentGrid::Translate() {
  for (int index = 0; index < int(kGridColumns.size()); ++index) {
    const GridColumn& column = kGridColumns[index];
    if (column.headingKey) grid_->SetCell(index, 0, IniReader->ReadCaption(column.headingKey, ""));
    if (column.headingTip) grid_->SetCellTip(index, 0, Message(column.headingTip));
  }
  for (const SettingRow& setting : kInheritedSettings)
    grid_->SetCell(0, setting.gridRow, IniReader->ReadCaption(setting.captionKey, ""));
  grid_->SetCell(0, kGridLocationRow, IniReader->ReadCaption(kGridLocationHeadingKey, ""));
}

void ArgumentGrid::ShowLocation(const std::string& name) {
  for (int index = 0; index < int(kGridColumns.size()); ++index)
    if (std::optional<std::string> text = LocationCellText(kGridColumns[index], name))
      grid_->SetCell(index, kGridLocationRow, *text);
}

void ArgumentGrid::ShowRow(int row, const ResolvedSetting& resolved) {
  const SettingRow& setting = SettingAtRow(row);
  for (int index = 0; index < int(kGridColumns.size()); ++index) {
    const GridColumn& column = kGridColumns[index];
    if (column.content == GridContent::Source)
      grid_->SetCellTip(index, row, MarkTip(column, resolved));
    if (std::optional<std::string> text = SettingCellText(column, setting, resolved))
      grid_->SetCell(index, row, *text);
  }
}

void ArgumentGrid::ShowPath(const SettingRow& setting, const EffectivePath& effective) {
  const PathLook& look = LookOf(effective.state);
  const QString tip = look.tipNamesPath
                          ? Message(look.tipKey, {platform::ShownPath(effective.path)})
                          : Message(look.tipKey);
  MarkPath(*grid_, setting.gridRow, look.color, look.filled, tip);
}

void ArgumentGrid::ClearPath(const SettingRow& setting) {
  MarkPath(*grid_, setting.gridRow, QColor(), false, QString());
}
