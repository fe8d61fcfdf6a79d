#include "forms/QtUiService.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "forms/FileDialogFilter.h"
#include "forms/ShownMessage.h"
#include "platform/CodePage.h"
#include "platform/Console.h"
#include "settings/UIniFileReader.h"

namespace {

// Nobody is there to answer (see EndUnattended).
bool unattended = false;

std::function<void()> runLogOpener;

// The caption of the button that leads to the run log: the engine menu's item.
QString RunLogCaption() {
  const char* key = "main_menu_e_runlog";
  return platform::ToUnicode(IniReader != nullptr ? IniReader->ReadCaption(key, key) : key);
}

// A message that no box can show, on standard error.
void Print(const std::string& caption, const std::string& text) {
  platform::PrintLine(stderr, caption + ": " + text);
}

// Texts are shown as they are: engine output and paths are no markup, and their line breaks
// are CR LF. A text that quotes a name of megabytes is shown cut.
void SetUp(QMessageBox& box, const std::string& caption, const std::string& text) {
  box.setWindowTitle(platform::ToShownUnicode(caption));
  box.setText(ShownMessage(text));
  box.setTextFormat(Qt::PlainText);
}

// Returns NoButton when unattended, which equals neither Yes nor Ok, so the callers' comparisons
// read it as a refusal.
QMessageBox::StandardButton Ask(const std::string& caption, const std::string& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
  if (unattended) {
    Print(caption, text);
    return QMessageBox::NoButton;
  }
  // The active window as parent keeps the box above it; with none active the box stands alone.
  QMessageBox box(QMessageBox::NoIcon, QString(), QString(), buttons, QApplication::activeWindow());
  SetUp(box, caption, text);
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  // exec runs an event loop of its own, so EndUnattended can be called while the box waits here.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

// The file chosen in the dialog as the file system spells it.
std::optional<std::string> Chosen(QFileDialog& dialog) {
  // The flag is tested before exec, so an unattended program never opens the dialog.
  if (unattended || dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  // encodeName undoes the decoding that Qt applied to the name, giving back bytes rather than
  // Unicode.
  const QByteArray path = QFile::encodeName(dialog.selectedFiles().front());
  return std::string(path.constData(), static_cast<size_t>(path.size()));
}

QString StartFolder(const std::string& native) {
  return QFile::decodeName(QByteArray::fromStdString(native));
}

// The save dialog; without the question before replacing a file, the caller answers for it.
std::optional<std::string> ChooseSaved(const std::string& filter, bool askToReplace) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QtFileFilter(filter));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !askToReplace);
  return Chosen(dialog);
}

}  // namespace

QtUiService::QtUiService() {
  unattended = false;
  platform::SetUi(this);
}
// Takes the pointer back so that no later message reaches a destroyed service.
QtUiService::~QtUiService() { platform::SetUi(nullptr); }

void QtUiService::EndUnattended() {
  // Set before the boxes close: code that resumes from a closed box and asks again must not open
  // another.
  unattended = true;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Hidden top-level widgets, such as windows created but not shown, are passed over.
    if (!window->isVisible()) continue;
    // Rejecting ends the box's exec without a Yes or Ok, so the code waiting on it carries on as
    // if refused.
    if (auto* box = qobject_cast<QMessageBox*>(window)) box->reject();
    if (auto* dialog = qobject_cast<QFileDialog*>(window)) dialog->reject();
  }
}

void QtUiService::ShowMessage(const std::string& text) {
  Ask(platform::ApplicationTitle(), text, QMessageBox::Ok);
}

void QtUiService::ShowRunFailure(const std::string& text) {
  if (unattended) {
    Print(platform::ApplicationTitle(), text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok,
                  QApplication::activeWindow());
  SetUp(box, platform::ApplicationTitle(), text);
  QPushButton* log = box.addButton(RunLogCaption(), QMessageBox::ActionRole);
  box.exec();
  if (box.clickedButton() == log && runLogOpener) runLogOpener();
}

bool QtUiService::AskYesNo(const std::string& caption, const std::string& text) {
  return Ask(caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtUiService::AskYesNoDefaultNo(const std::string& caption, const std::string& text) {
  // Enter pressed without thinking answers No.
  return Ask(caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

bool QtUiService::AskOkCancel(const std::string& caption, const std::string& text) {
  return Ask(caption, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<std::string> QtUiService::ChooseFileToOpen(const std::string& filter,
                                                         const std::string& folder) {
  QFileDialog dialog(QApplication::activeWindow(), QString(), StartFolder(folder));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QtFileFilter(filter));
  // The patterns match names in any letter case, as on the desktop the documents come from.
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  return Chosen(dialog);
}

std::optional<std::string> QtUiService::ChooseFolder(const std::string& folder) {
  QFileDialog dialog(QApplication::activeWindow(), QString(), StartFolder(folder));
  dialog.setFileMode(QFileDialog::Directory);
  // Files are left out of the view, since only a folder can be chosen.
  dialog.setOption(QFileDialog::ShowDirsOnly);
  return Chosen(dialog);
}

std::optional<std::string> QtUiService::ChooseFileToSave(const std::string& filter) {
  return ChooseSaved(filter, true);
}

std::optional<std::string> QtUiService::ChooseNewFile(const std::string& filter) {
  return ChooseSaved(filter, false);
}

void SetRunLogOpener(std::function<void()> open) { runLogOpener = std::move(open); }
