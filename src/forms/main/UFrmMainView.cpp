// The library view of the main window: the open library, the location box, the magazine list
// and the grid of the current magazine's effective settings.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <optional>
#include <vector>

#include "documents/EffectivePath.h"
#include "documents/LibraryCodePage.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "documents/UMagazineReader.h"
#include "forms/controls/ComboBox.h"
#include "forms/controls/ListBox.h"
#include "forms/main/UFrmMain.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/UiService.h"
#include "settings/RecentLibraries.h"
#include "settings/UIniFileReader.h"

void TFrmMain::ConnectView() {
  connect(main_menu_open_library, &QAction::triggered, this,
          Command([this] { main_menu_open_libraryClick(); }));
  connect(LsMagazine, &ListBox::Click, this, Command([this] { LsMagazineClick(); }));
  connect(LsMagazine, &ListBox::MouseDown, this,
          [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& point) {
            Command([this, button, point] { LsMagazineMouseDown(button, point); })();
          });
  connect(LsMagazine, &ListBox::MenuKey, this, Command([this] { LsMagazineMenuKey(); }));
  connect(CbLocation, &ComboBox::DropDown, this, Command([this] { CbLocationDropDown(); }));
  // A pick from the list and every keystroke; not the texts that the program sets.
  connect(CbLocation, &ComboBox::Pick, this, Command([this] { CbLocationChange(); }));
  connect(CbLocation->lineEdit(), &QLineEdit::textEdited, this,
          Command([this] { CbLocationChange(); }));
  connect(CbLocation, &ComboBox::Exit, this, [this](Qt::FocusReason reason) {
    Command([this, reason] { CbLocationExit(reason); })();
  });
}

void TFrmMain::main_menu_open_libraryClick() {
  std::optional<std::string> path = platform::Ui().ChooseFileToOpen(
      IniReader->ReadMessage("main_filter_library"), OpenDialogFolder());
  if (!path) return;
  OpenNativeLibrary(*path);
}

std::string TFrmMain::OpenDialogFolder() const {
  if (!Library->Dir.empty()) return platform::NativePath(Library->Dir);
  // Only where the dialog starts: a list that cannot be read is reported as the File menu opens.
  try {
    const std::vector<std::string> recent = RecentLibraries().Existing();
    if (!recent.empty()) return recent.front().substr(0, recent.front().rfind('/') + 1);
  } catch (const platform::EError&) {
  }
  return std::string();
}

std::optional<std::string> TFrmMain::LibraryPathOf(const std::string& native) const {
  // A path that the code page cannot hold would name another file, and a save would go there.
  std::optional<std::string> path = platform::FromNativePathExact(native);
  if (!path)
    platform::Ui().ShowMessage(IniReader->ReadMessage(
        "main_error_codepage", {platform::FromNativePath(native), platform::CodePage()}));
  return path;
}

void TFrmMain::OpenNativeLibrary(const std::string& native) {
  // The library's texts, its path among them, are of its own code page; a library that cannot be
  // opened leaves the open one's in force.
  const std::string before = platform::CodePage();
  platform::UseCodePage(LibraryCodePageOfFile(native));
  std::optional<std::string> path = LibraryPathOf(native);
  if (!path) {
    platform::UseCodePage(before);
    return;
  }
  const std::string expanded = platform::ExpandFileName(*path);
  // Read before showing the library, which selects the built-in location.
  const std::string remembered = RememberedLocation(expanded);
  OpenLibraryFile(expanded);
  RememberLibrary(expanded);
  const int index = locationItems_->IndexOf(remembered);
  if (!remembered.empty() && index > 0) SelectLocation(locationItems_->Get(index));
}

void TFrmMain::OpenLibraryFile(const std::string& path) {
  try {
    Library->LoadFromFile(path);
  } catch (...) {
    // The window shows what was read, so that nothing of the previous library stays on screen.
    ShowLibrary();
    throw;
  }
  ShowLibrary();
}

void TFrmMain::ShowLibrary() {
  ++libraryShows_;
  ShowTitle();
  CurrentLocation = nullptr;
  CurrentMagazine = nullptr;
  UpdateCommands();
  ShowLibraryFields();
  Library->FillLocations(*locationItems_);
  Library->LoadMagazines(*magazineItems_);
  // Not the user's choice: the location remembered for the library stays.
  SelectLocation(Library->LocationReader.DefaultLocationName(), false);
  SelectMagazineAt(0);
  // Without magazines nothing of the previous library's magazine may stay on screen.
  if (!CurrentMagazine) ClearMagazine();
  // The list's commands follow the library now shown, also one without magazines.
  UpdateCommands();
}

void TFrmMain::ClearMagazine() {
  EdMagazine->clear();
  ClearSettingRows();
}

void TFrmMain::ClearSettingRows() {
  for (const SettingRow& setting : kInheritedSettings) {
    ShowSettingRow(setting.gridRow, std::string(), std::string(), slNone, slNone);
    grid_->ClearPath(setting);
  }
}

void TFrmMain::ShowLibraryFields() {
  EdLibraryName->setText(platform::ToShownUnicode(Library->GetName()));
  EdLibraryDescription->setText(platform::ToShownUnicode(Library->GetDescription()));
  EdBasePath->setText(platform::ToShownUnicode(Library->Dir));
  EdLibrary->setText(platform::ToShownUnicode(Library->GetName()));
}

void TFrmMain::SelectLocation(const std::string& name, bool remember) {
  main_bt_edit_location->setEnabled(true);
  // A library is shown from now on.
  main_bt_edit_library->setEnabled(true);
  main_bt_new_location->setEnabled(true);
  const int index = locationItems_->IndexOf(name);
  if (index >= 0) {
    if (CbLocation->currentIndex() != index) CbLocation->setCurrentIndex(index);
    // The built-in location has no settings to edit.
    if (index == 0) main_bt_edit_location->setEnabled(false);
  }
  ShowLocation(Library->GetLocation(name));
  // The marks tell the builds under the location now selected.
  runs_->ShowBuildResults();
  if (remember && index >= 0) KeepLocation(locationItems_->Get(index));
  if (CurrentMagazine) ShowMagazine(CurrentMagazine);
}

void TFrmMain::ShowLocation(TLocationReader& location) {
  CurrentLocation = &location;
  grid_->ShowLocation(location.Name);
}

void TFrmMain::SelectMagazineAt(int index) {
  // A library without magazines has no entry to show, and the view stays as it was.
  if (index < 0 || index >= LsMagazine->count()) return;
  std::shared_ptr<TMagazineReader> magazine = Library->GetMagazine(index);
  if (!magazine) return;
  LsMagazine->setCurrentRow(index);
  ShowMagazine(std::move(magazine));
}

void TFrmMain::ShowMagazine(std::shared_ptr<TMagazineReader> magazine) {
  if (!magazine) return;
  CurrentMagazine = std::move(magazine);
  UpdateCommands();
  EdMagazine->setText(platform::ToShownUnicode(CurrentMagazine->GetDisplayName()));
  // A magazine whose file could not be read has no settings: inherited ones would mislead.
  if (!CurrentMagazine->Readable()) {
    ClearSettingRows();
    return;
  }
  for (const SettingRow& setting : kInheritedSettings) {
    ResolvedSetting resolved;
    CurrentMagazine->Resolve(setting.setting, resolved.folder, resolved.file, resolved.folderLevel,
                             resolved.fileLevel);
    grid_->ShowPath(setting,
                    CheckEffectivePath(setting, Library->Dir, resolved.folder, resolved.file));
    grid_->ShowRow(setting.gridRow, resolved);
  }
}

void TFrmMain::ShowSettingRow(int row, const std::string& folder, const std::string& file,
                              TSettingLevel folderLevel, TSettingLevel fileLevel) {
  grid_->ShowRow(row, {folder, file, folderLevel, fileLevel});
}

void TFrmMain::LsMagazineClick() {
  const QList<QListWidgetItem*> selected = LsMagazine->selectedItems();
  if (selected.isEmpty()) return;
  ShowMagazine(Library->GetMagazine(LsMagazine->row(selected.front())));
}

void TFrmMain::LsMagazineMouseDown(Qt::MouseButton button, const QPoint& point) {
  CbListMagazine->hide();
  if (button != Qt::RightButton) return;
  PopUpListMenu(LsMagazine->ItemAt(point), point);
}

void TFrmMain::LsMagazineMenuKey() {
  CbListMagazine->hide();
  QListWidgetItem* current = LsMagazine->currentItem();
  if (!current) {
    PopUpListMenu(-1, QPoint(0, 0));
    return;
  }
  // Below the entry's text, where the mouse would have opened it.
  const QRect entry = LsMagazine->visualItemRect(current);
  PopUpListMenu(LsMagazine->row(current), QPoint(entry.left() + entry.height(), entry.bottom()));
}

void TFrmMain::PopUpListMenu(int index, const QPoint& point) {
  const QPoint screenPoint = LsMagazine->viewport()->mapToGlobal(point);
  if (index < 0) {
    PopLsMagazine2->popup(screenPoint);
    return;
  }
  LsMagazine->setCurrentRow(index);
  ShowMagazine(Library->GetMagazine(index));
  PopLsMagazine->popup(screenPoint);
}

void TFrmMain::CbLocationDropDown() { CbLocation->Tag = 1; }

void TFrmMain::CbLocationChange() {
  if (CbLocation->Tag != 1) return;
  const std::optional<std::string> text = LocationText();
  // A name that is not listed waits for the box to be left, where the user confirms it.
  if (text && locationItems_->IndexOf(*text) >= 0) SelectLocation(*text);
  CbLocation->Tag = 0;
}

void TFrmMain::CbLocationExit(Qt::FocusReason reason) {
  if (CbLocation->Tag == 1) {
    CbLocation->Tag = 0;
    return;
  }
  // Until a library is shown there is no location to choose.
  if (CurrentLocation == nullptr) return;
  const std::optional<std::string> text = LocationText();
  if (text && locationItems_->IndexOf(*text) >= 0) {
    SelectLocation(*text);
    return;
  }
  // Those commands ask about the typed name themselves; asking here as well would ask twice.
  QWidget* next = QApplication::focusWidget();
  if (reason == Qt::MouseFocusReason &&
      (next == main_bt_new_location || next == main_bt_edit_location))
    return;
  if (ConfirmNewLocation(text, "main_loc_new_notfound")) CreateLocation(*text);
}

void TFrmMain::ShowCurrentLocationText() {
  const std::string name = CurrentLocation->Name;
  SelectLocation(name);
  const int index = locationItems_->IndexOf(name);
  // The entry's own text keeps its exact bytes; a listed name typed in other letter case shows
  // as it was typed.
  CbLocation->setEditText(index >= 0 && locationItems_->Get(index) == name
                              ? CbLocation->itemText(index)
                              : platform::ToShownUnicode(name));
}

std::optional<std::string> TFrmMain::LocationText() const {
  return ItemStrings::TextOf(*CbLocation->model(), CbLocation->currentIndex(),
                             CbLocation->currentText());
}
