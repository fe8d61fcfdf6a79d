/*
 * Supplies the rows of the location settings dialog and the checks that its base form cannot make.
 * On showing, the base form reads the selected location and asks the library for the values that
 * empty rows inherit. On OK the new name is checked against the naming rules, the built-in name
 * and the library's list before anything is written.
 */
#include "forms/settings/UFrmUpdateLocation.h"

#include <QLineEdit>

#include "documents/DocumentHost.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "forms/settings/NameRules.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

TFrmUpdateLocation* FrmUpdateLocation = nullptr;

namespace {

// The name must stay the first row, since Accepts reads it as texts.front().
std::vector<SettingsField<TLocationReader>> LocationFields() {
  using L = TLocationReader;
  using S = InheritedSetting;
  return {
      {"uploc_lb_name", "EdName", &L::Name, &L::Rename, nullptr, nullptr, {}},
      {"uploc_lb_dictionary", "EdDictionary", &L::GetDictionary, &L::SetDictionary,
       "uploc_bt_edit_dictionary", "uploc_bt_open_dictionary", S::Dictionary},
      {"uploc_lb_cover", "EdCover", &L::GetCover, &L::SetCover, "uploc_bt_edit_cover",
       "uploc_bt_open_cover", S::Cover},
      {"uploc_lb_page", "EdPage", &L::GetPage, &L::SetPage, "uploc_bt_edit_page",
       "uploc_bt_open_page", S::Page},
      {"uploc_lb_article", "EdArticleDir", &L::GetArticleDir, &L::SetArticleDir, nullptr,
       "uploc_bt_open_articledir", S::Article},
      {"uploc_lb_destination", "EdDestinationDir", &L::GetDestinationDir, &L::SetDestinationDir,
       nullptr, "uploc_bt_open_destinationdir", S::Destination},
      {"uploc_lb_layoutcss", "EdLayoutCSS", &L::GetLayoutCSS, &L::SetLayoutCSS,
       "uploc_bt_edit_layoutcss", "uploc_bt_open_layoutcss", S::LayoutCSS},
      {"uploc_lb_designcss", "EdDesignCSS", &L::GetDesignCSS, &L::SetDesignCSS,
       "uploc_bt_edit_designcss", "uploc_bt_open_designcss", S::DesignCSS},
  };
}

}  // namespace

TFrmUpdateLocation::TFrmUpdateLocation()
    : SettingsForm("FrmUpdateLocation", QSize(397, 261), LocationFields(), "uploc_gb_option",
                   "uploc_bt_ok", "uploc_bt_cancel") {}

TLocationReader& TFrmUpdateLocation::Edited() {
  TLocationReader* location = Host().SelectedLocation();
  // Thrown before any field is read or written, as callers fetch the document first.
  if (location == nullptr) throw platform::EError("No location is selected");
  return *location;
}

void TFrmUpdateLocation::ResolveAbove(InheritedSetting setting, std::string& folder,
                                      std::string& file, TSettingLevel& folderLevel,
                                      TSettingLevel& fileLevel) {
  // The location's own values are left out, so a placeholder shows what an emptied edit would
  // inherit.
  Host().OpenLibrary().Resolve(setting, folder, file, folderLevel, fileLevel);
}

// Runs before the setters, so Edited().Name is still the stored name, even when the edit holds a
// new one.
bool TFrmUpdateLocation::Accepts(const std::vector<std::string>& texts) {
  const std::string& name = texts.front();
  const std::string& current = Edited().Name;
  std::string refusal;
  if (const char* key = LocationNameRefusal(name)) {
    refusal = IniReader->ReadMessage(key);
  } else if (platform::SameText(name, TLocationReader::DefaultLocationName())) {
    refusal = IniReader->ReadMessage("uploc_error_builtin", {name});
  } else if (platform::TStrings* list = Host().OpenLibrary().LocationList) {
    // The location's own entry is the first of its name, which its rename changes.
    const int own = list->IndexOf(current);
    // With North at 1 and South at 2, renaming North to South is refused at 2, while keeping North
    // passes because its own index is skipped.
    for (int i = 1; i < list->Count() && refusal.empty(); ++i)
      if (i != own && platform::SameText(list->Get(i), name))
        refusal = IniReader->ReadMessage("uploc_error_taken", {list->Get(i)});
  }
  // The message doubles as the verdict: empty means accepted. Without a list there is nothing to
  // compare with, and the name passes.
  if (refusal.empty()) return true;
  platform::Ui().ShowMessage(refusal);
  // The lookup goes by the edit's name in the table, so both strings must match.
  Edit("EdName")->setFocus();
  return false;
}
