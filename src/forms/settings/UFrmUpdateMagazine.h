#pragma once

#include <memory>

#include "forms/settings/SettingsForm.h"

class TMagazineReader;

// The magazine settings dialog: the current magazine's name, its article and destination files
// and its seven overrides of the inherited settings. OK saves the magazine's own file.
class TFrmUpdateMagazine : public SettingsForm<TMagazineReader> {
 public:
  TFrmUpdateMagazine();

  // Takes the main window's current magazine, which the dialog then edits until its next
  // showing, also when the list lets go of it meanwhile.
  void FormShow() override;
  // Shows the dialog on a magazine that is about to be added to the list instead; true when OK
  // saved its file.
  bool EditToAdd(std::shared_ptr<TMagazineReader> magazine);

 protected:
  TMagazineReader& Edited() override;
  // The selected location's values, and the library's below them.
  void ResolveAbove(InheritedSetting setting, std::string& folder, std::string& file,
                    TSettingLevel& folderLevel, TSettingLevel& fileLevel) override;

 private:
  std::shared_ptr<TMagazineReader> magazine_;
  std::shared_ptr<TMagazineReader> toAdd_;
};

extern TFrmUpdateMagazine* FrmUpdateMagazine;
