#include "forms/settings/UFrmNewMagazine.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>

#include "documents/DocumentHost.h"
#include "documents/ULibraryReader.h"
#include "documents/UMagazineReader.h"
#include "forms/Colors.h"
#include "forms/EventHandler.h"
#include "forms/settings/Browse.h"
#include "forms/settings/NameRules.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

TFrmNewMagazine* FrmNewMagazine = nullptr;

// The window's outer size is 473 x 113; this is the area inside its frame and title bar.
TFrmNewMagazine::TFrmNewMagazine()
    : DialogForm("FrmNewMagazine", QSize(465, 82), FormBorder::Sizeable) {
  newmag_lb_direction = components_.Add(new QLabel(this), "newmag_lb_direction");
  newmag_lb_direction->setGeometry(8, 8, 449, 13);
  newmag_lb_filename = components_.Add(new QLabel(this), "newmag_lb_filename");
  newmag_lb_filename->setGeometry(8, 32, 60, 13);
  EdFileName = components_.Add(new QLineEdit(this), "EdFileName");
  EdFileName->setGeometry(72, 28, 305, 20);
  SetValueBackground(EdFileName);
  newmag_bt_open = components_.Add(new QPushButton(this), "newmag_bt_open");
  newmag_bt_open->setGeometry(384, 27, 73, 22);
  newmag_bt_ok = components_.Add(new QPushButton(this), "newmag_bt_ok");
  newmag_bt_ok->setGeometry(296, 54, 77, 22);
  newmag_bt_ok->setDefault(true);
  newmag_bt_cancel = components_.Add(new QPushButton(this), "newmag_bt_cancel");
  newmag_bt_cancel->setGeometry(380, 54, 77, 22);
  for (QPushButton* button : {newmag_bt_open, newmag_bt_ok, newmag_bt_cancel})
    button->setText(button->objectName());
  for (QLabel* label : {newmag_lb_direction, newmag_lb_filename})
    label->setText(label->objectName());
  connect(newmag_bt_open, &QPushButton::clicked, this,
          EventHandler([this] { newmag_bt_openClick(); }));
  components_.AddRow(newmag_lb_filename, EdFileName, {newmag_bt_open});
  connect(newmag_bt_ok, &QPushButton::clicked, this, EventHandler([this] { newmag_bt_okClick(); }));
  connect(newmag_bt_cancel, &QPushButton::clicked, this,
          EventHandler([this] { newmag_bt_cancelClick(); }));
}

void TFrmNewMagazine::Translate() { TranslateForm(); }

void TFrmNewMagazine::showEvent(QShowEvent* event) {
  DialogForm::showEvent(event);
  FormShow();
}

void TFrmNewMagazine::FormShow() {
  EdFileName->clear();
  Accepted = false;
  Magazine = nullptr;
  EdFileName->setFocus();
}

std::string TFrmNewMagazine::MagazinePath(const std::string& libraryDir,
                                          const std::string& magazineDir, const std::string& name) {
  std::string path = libraryDir + magazineDir + name;
  // The extension is looked for in the last component only. Besides "\" and ":", "/" ends a
  // folder here: the library's folder comes from the file system.
  const std::size_t last = platform::LastDelimiter(path);
  const std::size_t start = last == std::string::npos ? 0 : last + 1;
  if (path.find('.', start) == std::string::npos) path += ".pmg";
  return path;
}

void TFrmNewMagazine::newmag_bt_openClick() {
  TLibraryReader& library = Host().OpenLibrary();
  // The library names its magazines relative to the magazine folder.
  std::optional<std::string> picked = browse::Pick(
      library.Dir + library.GetDirMagazine(), platform::FromUnicode(EdFileName->text()), false,
      IniReader->ReadMessage("newmag_filter"), platform::FromUnicode(newmag_lb_filename->text()));
  if (picked) EdFileName->setText(platform::ToUnicode(*picked));
}

void TFrmNewMagazine::newmag_bt_okClick() {
  const QString typed = EdFileName->text();
  if (typed.isEmpty()) {
    platform::Ui().ShowMessage(IniReader->ReadMessage("newmag_fillall"));
    return;
  }
  // A character that the code page cannot hold would name another file.
  const std::optional<std::string> name = platform::FromUnicodeExact(typed);
  std::string refusal;
  if (!name)
    refusal = IniReader->ReadMessage("newmag_error_codepage", {platform::CodePage()});
  else if (const char* key = MagazineNameRefusal(*name))
    refusal = IniReader->ReadMessage(key);
  if (!refusal.empty()) {
    platform::Ui().ShowMessage(refusal);
    EdFileName->setFocus();
    return;
  }
  TLibraryReader& library = Host().OpenLibrary();
  const std::string path = MagazinePath(library.Dir, library.GetDirMagazine(), *name);
  // A second entry of a file is built twice by a run of every magazine: seldom what is meant.
  std::shared_ptr<TMagazineReader> magazine = library.ListedMagazine(path);
  if (magazine && !platform::Ui().AskYesNoDefaultNo(
                      IniReader->ReadMessage("newmag_title_listed"),
                      IniReader->ReadMessage("newmag_ask_listed", {platform::ShownPath(path),
                                                                   magazine->GetDisplayName()}))) {
    EdFileName->setFocus();
    return;
  }
  if (!magazine) magazine = library.FindMagazine(path);
  // Accepted only with a document: a file that cannot be read leaves the dialog open, and Esc
  // then adds nothing.
  Magazine = std::move(magazine);
  Accepted = true;
  accept();
}

void TFrmNewMagazine::newmag_bt_cancelClick() {
  Accepted = false;
  reject();
}
