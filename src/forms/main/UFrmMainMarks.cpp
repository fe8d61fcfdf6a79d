// What the argument grid says beyond its texts: whether each effective file is there, and tips
// on the source columns and their marks.
#include <QColor>
#include <QEvent>

#include "documents/EffectivePath.h"
#include "documents/ULibraryReader.h"
#include "forms/ShownMessage.h"
#include "forms/controls/StringGrid.h"
#include "forms/main/SourceColumns.h"
#include "forms/main/UFrmMain.h"
#include "platform/CodePage.h"
#include "platform/ErrorReport.h"
#include "platform/Paths.h"
#include "settings/UIniFileReader.h"

namespace {

// The grid's columns of the folder and the file name; the mark sits in the file name's corner,
// where the text rarely reaches.
constexpr int kFolderColumn = 4;
constexpr int kFileColumn = 5;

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

}  // namespace

void TFrmMain::TranslateGridTips() {
  for (const SourceColumn& source : kSourceColumns)
    GdValidArguments->SetCellTip(source.column, 0, Message(source.headingTip));
}

QString TFrmMain::MarkTip(TSettingLevel column, TSettingLevel folderLevel,
                          TSettingLevel fileLevel) {
  QStringList lines;
  for (const SourceColumn& source : kSourceColumns) {
    if (source.level != column) continue;
    if (folderLevel == column) lines << Message(source.folderTip);
    if (fileLevel == column) lines << Message(source.fileTip);
  }
  return lines.join(QLatin1Char('\n'));
}

void TFrmMain::ShowSettingPath(const SettingRow& setting, const std::string& folder,
                               const std::string& file) {
  const EffectivePath effective = CheckEffectivePath(setting, Library->Dir, folder, file);
  const PathLook& look = LookOf(effective.state);
  const QString tip = look.tipNamesPath
                          ? Message(look.tipKey, {platform::ShownPath(effective.path)})
                          : Message(look.tipKey);
  for (int column : {kFolderColumn, kFileColumn}) {
    GdValidArguments->SetCellColor(column, setting.gridRow, look.color);
    GdValidArguments->SetCellTip(column, setting.gridRow, tip);
  }
  GdValidArguments->SetCellCorner(kFileColumn, setting.gridRow, look.color, look.filled);
}

void TFrmMain::ClearSettingPath(const SettingRow& setting) {
  for (int column : {kFolderColumn, kFileColumn}) {
    GdValidArguments->SetCellColor(column, setting.gridRow, QColor());
    GdValidArguments->SetCellTip(column, setting.gridRow, QString());
  }
  GdValidArguments->SetCellCorner(kFileColumn, setting.gridRow, QColor(), false);
}

void TFrmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // A file made in the editor meanwhile shows as there when the user comes back.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !running_ && CurrentMagazine)
    platform::Guarded([this] { ShowMagazine(CurrentMagazine); });
}
