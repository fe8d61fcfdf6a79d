#include "Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "documents/NewLibrary.h"
#include "documents/SettingKeys.h"
#include "documents/ULibraryReader.h"
#include "documents/UMagazineReader.h"
#include "forms/Windows.h"
#include "forms/controls/ListBox.h"
#include "forms/controls/StringGrid.h"
#include "forms/layout/UFrmEditLayout.h"
#include "forms/main/UFrmMain.h"
#include "forms/runs/UFrmProgress.h"
#include "forms/runs/UFrmRunLog.h"
#include "forms/settings/UFrmUpdateLibrary.h"
#include "forms/settings/UFrmUpdateLocation.h"
#include "forms/settings/UFrmUpdateMagazine.h"
#include "platform/Paths.h"
#include "settings/UIniFileReader.h"

namespace {

bool Save(QWidget* widget, const QString& path) { return widget->grab().save(path, "PNG"); }

bool SaveText(const QString& text, const QString& path) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

// Every modal window that opens while it lives is closed at once.
class ModalCloser {
 public:
  ModalCloser() {
    closer_.setInterval(0);
    QObject::connect(&closer_, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer_.start();
  }

 private:
  QTimer closer_;
};

// The layout editor as its button opens it on the current magazine; every modal window that
// opens meanwhile is closed at once, and the editor keeps its values for the picture.
void OpenLayoutEditor() {
  if (!FrmMain->main_bt_edit_layoutcss->isEnabled()) return;
  ModalCloser closer;
  FrmMain->main_bt_edit_layoutcss->click();
}

// The settings dialogs as they open on the open library, its current magazine and its first
// location after the built-in one; the main window keeps the built-in location.
void FillSettingsDialogs() {
  if (FrmMain->CurrentLocation == nullptr) return;
  FrmUpdateLibrary->FormShow();
  if (FrmMain->CurrentMagazine) FrmUpdateMagazine->FormShow();
  const platform::TStrings* locations = FrmMain->Library->LocationList;
  if (locations == nullptr || locations->Count() < 2) return;
  FrmMain->SelectLocation(locations->Get(1));
  FrmUpdateLocation->FormShow();
  FrmMain->SelectLocation(locations->Get(0));
}

// With PWB_SCREENSHOTS_RUN set, the run log after a run of every magazine, which writes the
// library's pages; and the progress window as that run shows it at its third magazine.
void ShowRunWindows() {
  const int count = FrmMain->LsMagazine->count();
  if (count == 0) return;
  if (qEnvironmentVariableIsSet("PWB_SCREENSHOTS_RUN")) {
    ModalCloser closer;
    FrmMain->main_bt_execute_library->click();
    FrmRunLog->ShowNewest();
  }
  const int step = std::min(2, count - 1);
  FrmProgress->Start(0, count - 1);
  FrmProgress->ShowStep(MessageText(
      "main_lib_progress", {static_cast<long long>(step + 1), static_cast<long long>(count),
                            FrmMain->Library->GetMagazine(step)->GetDisplayName()}));
  FrmProgress->SetPosition(std::max(0, step - 1));
}

// With PWB_SCREENSHOTS_NEW=<library file>, the library that New library makes there, shown.
void ShowNewLibrary() {
  const QString file = qEnvironmentVariable("PWB_SCREENSHOTS_NEW");
  if (file.isEmpty()) return;
  const std::string path = platform::FromNativePath(file.toStdString());
  WriteNewLibrary(path, IniReader->AppDir + kStarterFolder, FrmEditLayout->SkeltonFile);
  FrmMain->OpenLibraryFile(path);
}

// The tip of the dictionary's file name, as the pointer resting on it shows it; nothing without
// a magazine.
bool SaveGridTip(const QString& path) {
  StringGrid* grid = FrmMain->GdValidArguments;
  QWidget* viewport = grid->viewport();
  const int row = SettingOf(InheritedSetting::Dictionary).gridRow;
  const QPoint point = grid->visualRect(grid->model()->index(row, 5)).center();
  QHelpEvent help(QEvent::ToolTip, point, viewport->mapToGlobal(point));
  if (!QApplication::sendEvent(viewport, &help) || !help.isAccepted()) return true;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->inherits("QTipLabel") && window->isVisible()) return Save(window, path);
  return false;
}

}  // namespace

bool WriteScreenshots(const QString& folder) {
  QDir dir(folder);
  if (!dir.mkpath(QStringLiteral("."))) return false;
  bool written = true;
  TranslateWaitingWindows();
  ShowNewLibrary();
  OpenLayoutEditor();
  FillSettingsDialogs();
  ShowRunWindows();
  // A picture has no title bar: the titles are listed beside the pictures.
  QStringList titles;
  for (const WindowRow& row : Windows()) {
    const QString name = QString::fromLatin1(row.name);
    QWidget* window = row.widget();
    written = Save(window, dir.filePath(name + QStringLiteral(".png"))) && written;
    titles << name + QLatin1Char('\t') + window->windowTitle() + QLatin1Char('\n');
  }
  titles.sort();
  written = SaveText(titles.join(QString()), dir.filePath(QStringLiteral("titles.txt"))) && written;
  for (QMenu* menu : FrmMain->findChildren<QMenu*>()) {
    // Qt's own menus, such as the menu bar's overflow, have no name.
    if (menu->objectName().isEmpty()) continue;
    // A menu that was never opened has not taken its size yet.
    menu->adjustSize();
    written = Save(menu, dir.filePath(QStringLiteral("FrmMain.") + menu->objectName() +
                                      QStringLiteral(".png"))) &&
              written;
  }
  written =
      SaveGridTip(dir.filePath(QStringLiteral("FrmMain.GdValidArguments.tip.png"))) && written;
  return written;
}
