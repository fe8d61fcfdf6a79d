#include "forms/QtUiService.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include "forms/FileDialogFilter.h"
#include "platform/CodePage.h"

namespace {

// Texts are shown as they are: engine output and paths are no markup, and their line breaks
// are CR LF. A text that quotes a name of megabytes is shown cut.
QMessageBox::StandardButton Ask(const std::string& caption, const std::string& text,
                                QMessageBox::StandardButtons buttons) {
  QMessageBox box(QMessageBox::NoIcon, platform::ToShownUnicode(caption),
                  platform::ToShownUnicode(text, platform::kShownMessageBytes)
                      .replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  buttons, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QtUiService::QtUiService() { platform::SetUi(this); }
QtUiService::~QtUiService() { platform::SetUi(nullptr); }

void QtUiService::ShowMessage(const std::string& text) {
  Ask(platform::ApplicationTitle(), text, QMessageBox::Ok);
}

bool QtUiService::AskYesNo(const std::string& caption, const std::string& text) {
  return Ask(caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtUiService::AskOkCancel(const std::string& caption, const std::string& text) {
  return Ask(caption, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<std::string> QtUiService::ChooseFileToOpen(const std::string& filter) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QtFileFilter(filter));
  // The patterns match names in any letter case, as on the desktop the documents come from.
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QByteArray path = QFile::encodeName(dialog.selectedFiles().front());
  return std::string(path.constData(), static_cast<size_t>(path.size()));
}
