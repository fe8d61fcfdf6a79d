#pragma once

#include <string>

#include "documents/USettingLevel.h"

// One level's step of a resolving operation for one slot: the key is read only while
// the slot is empty, and the level is set only when the read value filled it.
namespace documents_detail {

template <typename Read>
inline void FillSlot(std::string& slot, TSettingLevel& slotLevel, TSettingLevel level,
                     Read&& read) {
  if (!slot.empty()) return;
  slot = read();
  if (!slot.empty()) slotLevel = level;
}

}  // namespace documents_detail
