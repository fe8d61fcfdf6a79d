#pragma once

#include <string>

#include "documents/SettingKeys.h"

// What the file system holds at a setting's effective path, as the engine will find it.
enum class PathState {
  // The file that the engine reads is there.
  Present,
  // A file that the engine reads is not there, or a folder stands in its place.
  Missing,
  // An optional file that a level names is not there: the engine builds all the same, and its
  // page links to nothing.
  MissingOptional,
  // No level names the file that the engine needs, so it refuses to run.
  Unnamed,
  // No level names an optional file; the engine runs without it.
  Omitted,
  // The folder of the file that the engine writes is there.
  FolderPresent,
  // That folder is not there; the engine creates it.
  FolderCreated,
};

struct EffectivePath {
  // The library folder, the folder part and the file part joined, in the code page.
  std::string path;
  PathState state;
};

// Checks the setting's folder and file parts below the library folder, as the engine would
// get them.
EffectivePath CheckEffectivePath(const SettingRow& setting, const std::string& libraryDir,
                                 const std::string& folder, const std::string& file);
