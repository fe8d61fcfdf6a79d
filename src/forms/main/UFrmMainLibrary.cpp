// The Library menu, which reaches every command of the buttons from the keyboard, and the
// commands that no button has: a new library, deleting a location and building what changed.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

#include "documents/LibraryCodePage.h"
#include "documents/NewLibrary.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "forms/layout/UFrmEditLayout.h"
#include "forms/main/UFrmMain.h"
#include "platform/CodePage.h"
#include "platform/ErrorReport.h"
#include "platform/Paths.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

std::vector<std::pair<QAction*, QPushButton*>> TFrmMain::ButtonItems() const {
  return {
      {main_menu_l_library, main_bt_edit_library},
      {main_menu_l_new_location, main_bt_new_location},
      {main_menu_l_edit_location, main_bt_edit_location},
      // Deleting needs what editing needs: a location of the library's own.
      {main_menu_l_delete_location, main_bt_edit_location},
      {main_menu_l_magazine, main_bt_edit_magazine},
      {main_menu_l_layout, main_bt_edit_layoutcss},
      {main_menu_l_build_magazine, main_bt_execute_magazine},
      {main_menu_l_build_all, main_bt_execute_library},
      // Building what changed can be done when building every magazine can.
      {main_menu_l_build_changed, main_bt_execute_library},
      {main_menu_l_show_page, main_bt_display_destination},
  };
}

void TFrmMain::ConnectLibraryMenu() {
  connect(main_menu_new_library, &QAction::triggered, this,
          Command([this] { main_menu_new_libraryClick(); }));
  // An item is what its button is as the menu opens; a click takes the button's own way, so
  // that the two never differ in what they do.
  connect(main_menu_library, &QMenu::aboutToShow, this, [this] {
    for (const auto& [item, button] : ButtonItems()) item->setEnabled(button->isEnabled());
  });
  // These take their button's state only; what they do is their own.
  const std::pair<QAction*, void (TFrmMain::*)()> ownCommands[] = {
      {main_menu_l_delete_location, &TFrmMain::main_menu_l_delete_locationClick},
      {main_menu_l_build_changed, &TFrmMain::main_menu_l_build_changedClick},
  };
  for (const auto& [item, button] : ButtonItems()) {
    if (std::ranges::any_of(ownCommands, [&](const auto& own) { return own.first == item; }))
      continue;
    connect(item, &QAction::triggered, button, &QPushButton::click);
  }
  for (const auto& [item, action] : ownCommands) {
    auto handler = action;  // a structured binding cannot be captured by every compiler
    connect(item, &QAction::triggered, this, Command([this, handler] { (this->*handler)(); }));
  }
}

void TFrmMain::main_menu_new_libraryClick() {
  std::optional<std::string> native =
      platform::Ui().ChooseNewFile(IniReader->ReadMessage("main_filter_library"));
  if (!native) return;
  // The new library is written in its own code page; until it is there, the open one's stays.
  const std::string before = platform::CodePage();
  platform::UseCodePage(NewLibraryCodePage());
  std::string path;
  try {
    std::optional<std::string> chosen = LibraryPathOf(*native);
    if (!chosen) {
      platform::UseCodePage(before);
      return;
    }
    // Opened again, a library is found by its extension.
    path = platform::ExpandFileName(*chosen);
    if (!IsLibraryFileName(path)) path += kLibraryExtension;
    WriteNewLibrary(path, IniReader->ProgramFolder() + kStarterFolder,
                    platform::FromProgramText(FrmEditLayout->SkeltonFile));
  } catch (...) {
    // Told in the new library's code page, which its path is a text of.
    platform::ReportException(std::current_exception());
    platform::UseCodePage(before);
    return;
  }
  OpenLibraryFile(path);
  RememberLibrary(path);
}

void TFrmMain::main_menu_l_delete_locationClick() {
  if (CurrentLocation == nullptr || CurrentLocation->IsDefault()) return;
  const std::string name = CurrentLocation->Name;
  // The library is saved at once and the settings are gone: Enter keeps them.
  if (!platform::Ui().AskYesNoDefaultNo(IniReader->ReadMessage("main_loc_delete_title"),
                                        IniReader->ReadMessage("main_loc_delete", {name})))
    return;
  Library->DeleteLocation(name);
  SelectLocation(TLocationReader::DefaultLocationName());
}
