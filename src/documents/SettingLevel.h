#pragma once

#include <cstdint>

// Where an effective setting part came from. A plain one-byte enumeration: the levels are
// compared and stored as small numbers, and their names are used unqualified.
enum TSettingLevel : std::uint8_t {
  slLibrary = 0,   // the library's defaults
  slLocation = 1,  // the selected location
  slMagazine = 2,  // the magazine
  slNone = 3,      // no level supplied it
};
