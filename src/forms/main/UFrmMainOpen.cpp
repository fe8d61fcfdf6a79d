// The ways to a library besides the open dialog: the libraries opened lately, and a library file
// dropped on the window.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "documents/ULibraryReader.h"
#include "forms/main/UFrmMain.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/UiService.h"
#include "settings/RecentLibraries.h"
#include "settings/UIniFileReader.h"

namespace {

QString ShownNative(const std::string& native) {
  return QFile::decodeName(QByteArray::fromStdString(native));
}

// Takes a drag or drop of files as a copy, or else as a link, never as a move: after a move the
// source may delete the file, the library itself. False when it is refused.
bool Take(QDropEvent& event) {
  if (!event.mimeData()->hasUrls()) return false;
  for (Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
    if (!event.possibleActions().testFlag(action)) continue;
    event.setDropAction(action);
    event.accept();
    return true;
  }
  return false;
}

}  // namespace

void TFrmMain::ConnectOpen() {
  setAcceptDrops(true);
  // The list is read as the menu opens, so that a library removed meanwhile is not offered.
  connect(main_menu_file, &QMenu::aboutToShow, this, Command([this] { FillRecentMenu(); }));
}

void TFrmMain::FillRecentMenu() {
  main_menu_recent->clear();
  const std::vector<std::string> paths = RecentLibraries().Existing();
  int number = 1;
  for (const std::string& native : paths) {
    // "&" in a menu text marks the key; the path's own is doubled.
    QString text = QStringLiteral("&%1 %2").arg(number++).arg(
        ShownNative(native).replace(QLatin1Char('&'), QStringLiteral("&&")));
    QAction* item = main_menu_recent->addAction(text);
    connect(item, &QAction::triggered, this,
            Command([this, native] { OpenNativeLibrary(native); }));
  }
  main_menu_recent->menuAction()->setEnabled(!paths.empty());
}

void TFrmMain::RememberLibrary(const std::string& path) {
  // A path that names no library is not worth offering again.
  if (!platform::FileExists(path)) return;
  try {
    RecentLibraries().Add(platform::NativePath(path));
    FillRecentMenu();
  } catch (const platform::EError& error) {
    // The library is open; only the list could not be kept.
    platform::Ui().ShowMessage(IniReader->ReadMessage("main_error_recent", {error.what()}));
  }
}

std::string TFrmMain::RememberedLocation(const std::string& path) const {
  try {
    return RecentLibraries().LocationOf(platform::NativePath(path));
  } catch (const platform::EError& error) {
    platform::Ui().ShowMessage(IniReader->ReadMessage("main_error_location", {error.what()}));
    return std::string();
  }
}

void TFrmMain::KeepLocation(const std::string& name) {
  // Only a library read from its file is opened again.
  if (Library->FileName.empty()) return;
  try {
    RecentLibraries().KeepLocation(platform::NativePath(Library->Dir + Library->FileName), name);
  } catch (const platform::EError& error) {
    // The location is chosen; only the next opening will not choose it again.
    platform::Ui().ShowMessage(IniReader->ReadMessage("main_error_location", {error.what()}));
  }
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event) {
  // Any file is taken, so that a wrong one is told why when it is dropped.
  if (!runs_->Running()) Take(*event);
}

void TFrmMain::dropEvent(QDropEvent* event) {
  if (!Take(*event)) return;
  const QList<QUrl> urls = event->mimeData()->urls();
  Command([this, urls] { OpenDroppedFiles(urls); })();
}

void TFrmMain::OpenDroppedFiles(const QList<QUrl>& urls) {
  if (urls.size() == 1 && urls.front().isLocalFile() &&
      urls.front().toLocalFile().endsWith(QStringLiteral(".plb"), Qt::CaseInsensitive)) {
    OpenNativeLibrary(QFile::encodeName(urls.front().toLocalFile()).toStdString());
    return;
  }
  // One message for the whole drop, however many files it held.
  std::string names;
  for (const QUrl& url : urls) {
    if (!names.empty()) names += '\n';
    names += url.isLocalFile()
                 ? platform::FromNativePath(QFile::encodeName(url.toLocalFile()).toStdString())
                 : platform::FromUnicode(url.toDisplayString());
  }
  platform::Ui().ShowMessage(IniReader->ReadMessage("main_drop_refused", {names}));
}
