#pragma once

#include "forms/settings/SettingsForm.h"

class TLocationReader;

// The location settings dialog: renames the selected location and edits its seven settings,
// which live in the library document. OK saves the library file.
class TFrmUpdateLocation : public SettingsForm<TLocationReader> {
 public:
  TFrmUpdateLocation();

 protected:
  TLocationReader& Edited() override;
  // A name is refused with what the library file cannot hold in a key (LocationNameRefusal), and
  // when it is the built-in location's or another location's: two locations of one name would
  // share one set of settings.
  bool Accepts(const std::vector<std::string>& texts) override;
  // The library's values.
  void ResolveAbove(InheritedSetting setting, std::string& folder, std::string& file,
                    TSettingLevel& folderLevel, TSettingLevel& fileLevel) override;
};

extern TFrmUpdateLocation* FrmUpdateLocation;
