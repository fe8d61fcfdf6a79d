// The argument grid's marks of whether each effective file is there, kept up to date with the
// file system.
#include <QEvent>

#include "forms/main/UFrmMain.h"
#include "platform/ErrorReport.h"

void TFrmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // A file made in the editor meanwhile shows as there when the user comes back.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !runs_->Running() &&
      CurrentMagazine)
    platform::Guarded([this] { ShowMagazine(CurrentMagazine); });
}
