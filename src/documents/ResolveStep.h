#pragma once

#include <string>

#include "documents/SettingKeys.h"
#include "documents/SettingLevel.h"

// The four slots of a resolution, owned by the caller: a level fills a part only while it is
// empty, and sets the part's level only when the value it read filled it.
struct ResolveSlots {
  std::string& folder;
  std::string& file;
  TSettingLevel& folderLevel;
  TSettingLevel& fileLevel;
};

// One level's step for a setting: reads (with `read(key)`) only the keys of the parts that are
// still empty, so that a slot filled below never touches this level's document.
template <typename Read>
void ResolveLevel(InheritedSetting setting, TSettingLevel level, const ResolveSlots& slots,
                  Read&& read) {
  const SettingRow& row = SettingOf(setting);
  auto fill = [&](std::string& slot, TSettingLevel& slotLevel, const char* key) {
    if (key == nullptr || !slot.empty()) return;
    slot = read(key);
    if (!slot.empty()) slotLevel = level;
  };
  fill(slots.folder, slots.folderLevel, row.FolderKey(level));
  fill(slots.file, slots.fileLevel, row.FileKey(level));
}
