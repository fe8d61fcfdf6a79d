// The settings commands of the main window: the dialogs of the library, the location and the
// magazine, and the new location.
#include <QAction>
#include <QPushButton>
#include <string>

#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "documents/UMagazineReader.h"
#include "forms/EventHandler.h"
#include "forms/controls/ComboBox.h"
#include "forms/main/UFrmMain.h"
#include "forms/settings/NameRules.h"
#include "forms/settings/UFrmUpdateLibrary.h"
#include "forms/settings/UFrmUpdateLocation.h"
#include "forms/settings/UFrmUpdateMagazine.h"
#include "platform/CodePage.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

namespace {

// The proposal when no new name was typed; a number follows it while the name is listed.
const char* const kNewLocation = "NewLocation";

}  // namespace

void TFrmMain::ConnectSettings() {
  const std::pair<QPushButton*, void (TFrmMain::*)()> buttons[] = {
      {main_bt_edit_library, &TFrmMain::main_bt_edit_libraryClick},
      {main_bt_new_location, &TFrmMain::main_bt_new_locationClick},
      {main_bt_edit_location, &TFrmMain::main_bt_edit_locationClick},
      {main_bt_edit_magazine, &TFrmMain::main_bt_edit_magazineClick},
  };
  for (const auto& [button, action] : buttons) {
    auto handler = action;  // a structured binding cannot be captured by every compiler
    connect(button, &QPushButton::clicked, this, Command([this, handler] { (this->*handler)(); }));
  }
  connect(main_pop_edit, &QAction::triggered, this,
          Command([this] { main_bt_edit_magazineClick(); }));
  connect(CbLocation, &ComboBox::DoubleClick, this,
          Command([this] { main_bt_edit_locationClick(); }));
  // Until a library is shown there is nothing to edit.
  for (QPushButton* button : {main_bt_edit_library, main_bt_new_location, main_bt_edit_location})
    button->setEnabled(false);
}

void TFrmMain::main_bt_edit_libraryClick() {
  if (CurrentLocation == nullptr) return;
  FrmUpdateLibrary->exec();
  ShowLibraryFields();
  ShowMagazine(CurrentMagazine);
}

std::optional<std::string> TFrmMain::ProposedLocationName() const {
  const std::optional<std::string> text = LocationText();
  // A name typed into the box that is not listed.
  if (!text || locationItems_->IndexOf(*text) < 0) return text;
  // Pressed again, the command proposes another new location, not a second entry of one name.
  std::string name = kNewLocation;
  for (int number = 2; locationItems_->IndexOf(name) >= 0; ++number)
    name = kNewLocation + std::to_string(number);
  return name;
}

void TFrmMain::CreateLocation(const std::string& name) {
  platform::Ui().ShowMessage(IniReader->ReadMessage("main_loc_creating", {name}));
  Library->AddLocation(name);
  SelectLocation(name);
}

bool TFrmMain::ConfirmNewLocation(const std::optional<std::string>& name, const char* question) {
  // Asked about as the code page holds it, the name would be created as another one.
  if (!name) {
    platform::Ui().ShowMessage(
        IniReader->ReadMessage("uploc_error_codepage", {platform::CodePage()}));
  } else if (const char* refusal = LocationNameRefusal(*name)) {
    platform::Ui().ShowMessage(IniReader->ReadMessage(refusal));
  } else if (platform::Ui().AskOkCancel(IniReader->ReadMessage("main_loc_new_title"),
                                        IniReader->ReadMessage(question, {*name}))) {
    return true;
  }
  // Nothing that the user did not confirm stays in the box, nor reaches the engine.
  ShowCurrentLocationText();
  return false;
}

void TFrmMain::main_bt_new_locationClick() {
  if (CurrentLocation == nullptr) return;
  const std::optional<std::string> name = ProposedLocationName();
  if (!ConfirmNewLocation(name, "main_loc_new_blank")) return;
  CreateLocation(*name);
  FrmUpdateLocation->exec();
  // OK may have renamed it.
  const std::string current = CurrentLocation->Name;
  SelectLocation(current);
}

void TFrmMain::main_bt_edit_locationClick() {
  if (CurrentLocation == nullptr) return;
  const std::optional<std::string> text = LocationText();
  const int index = text ? locationItems_->IndexOf(*text) : -1;
  // The built-in location has no settings, in whatever letter case its name was typed.
  if (text == TLocationReader::DefaultLocationName() || index == 0) return;
  if (index < 0) {
    if (!ConfirmNewLocation(text, "main_loc_new_notfound")) return;
    CreateLocation(*text);
  } else {
    // The dialog edits the location that the box names, spelled as listed, also when the box
    // was double-clicked before the typed name took effect.
    SelectLocation(locationItems_->Get(index));
  }
  FrmUpdateLocation->exec();
  const std::string current = CurrentLocation->Name;
  SelectLocation(current);
}

void TFrmMain::main_bt_edit_magazineClick() {
  std::shared_ptr<TMagazineReader> magazine = ListedMagazine();
  if (!magazine) return;
  // A file that could not be read has no settings to show, and its save would be refused.
  magazine->CheckReadable();
  FrmUpdateMagazine->exec();
  ShowMagazine(CurrentMagazine);
}
