/*
 * Saves a document through the caller's writer, asking first when the file on disk no longer
 * matches the stamp the caller last knew.
 */
#include "documents/CheckedSave.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/UiService.h"
#include "platform/UserFolders.h"
#include "settings/UIniFileReader.h"

bool SaveChecked(const std::string& path, platform::FileStamp& stamp,
                 const std::function<platform::FileStamp()>& write) {
  const platform::FileStamp now = platform::StampOf(path);
  // A vanished file holds nothing to overwrite, so it is written again without asking and the user
  // is told afterwards.
  const bool gone = stamp.exists && !now.exists;
  if (!gone && now != stamp &&
      !platform::Ui().AskYesNo(MessageText("doc_title_changed"),
                               MessageText("doc_ask_overwrite", {platform::ShownPath(path)}))) {
    return false;
  }
  // If the write throws, the stamp keeps its old value, so the next save still compares against
  // the last known state.
  stamp = WriteDocumentFile(path, write);
  if (gone) platform::Ui().ShowMessage(MessageText("doc_saved_again", {platform::ShownPath(path)}));
  return true;
}

platform::FileStamp WriteDocumentFile(const std::string& path,
                                      const std::function<platform::FileStamp()>& write) {
  try {
    // Saving where the user asked for the file: a folder that is not there yet, or has gone,
    // is part of what is saved.
    const std::string folder = platform::ExtractFileDir(path);
    if (!folder.empty()) platform::ForceDirectories(platform::NativePath(folder));
    return write();
  } catch (const platform::EReadOnlyFolder& error) {
    // Other exceptions pass through unchanged.
    throw platform::EError(
        MessageText("doc_error_readonlyfolder",
                    {platform::ShownPath(error.Path()), platform::ShownPath(error.Folder())}));
  }
}
