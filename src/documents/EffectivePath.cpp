/*
 * Joins a setting's path and classes it with at most one file system check, chosen by the
 * setting's use.
 */
#include "documents/EffectivePath.h"

#include "platform/Paths.h"

EffectivePath CheckEffectivePath(const SettingRow& setting, const std::string& libraryDir,
                                 const std::string& folder, const std::string& file) {
  // No delimiter is added between the parts, so libraryDir and folder must bring their own.
  const std::string path = libraryDir + folder + file;
  // Tested before the use, so a written file without a name is Unnamed even when its folder
  // exists.
  if (file.empty())
    return {path, setting.use == PathUse::OptionalFile ? PathState::Omitted : PathState::Unnamed};
  if (setting.use == PathUse::WrittenFile)
    return {path, platform::DirectoryExists(libraryDir + folder) ? PathState::FolderPresent
                                                                 : PathState::FolderCreated};
  if (platform::FileExists(path)) return {path, PathState::Present};
  return {path,
          setting.use == PathUse::OptionalFile ? PathState::MissingOptional : PathState::Missing};
}
