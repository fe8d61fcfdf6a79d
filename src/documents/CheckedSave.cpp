#include "documents/CheckedSave.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

bool SaveChecked(const std::string& path, platform::FileStamp& stamp,
                 const std::function<platform::FileStamp()>& write) {
  const platform::FileStamp now = platform::StampOf(path);
  const bool gone = stamp.exists && !now.exists;
  if (!gone && now != stamp &&
      !platform::Ui().AskYesNo(MessageText("doc_title_changed"),
                               MessageText("doc_ask_overwrite", {platform::ShownPath(path)}))) {
    return false;
  }
  stamp = WriteDocumentFile(write);
  if (gone) platform::Ui().ShowMessage(MessageText("doc_saved_again", {platform::ShownPath(path)}));
  return true;
}

platform::FileStamp WriteDocumentFile(const std::function<platform::FileStamp()>& write) {
  try {
    return write();
  } catch (const platform::EReadOnlyFolder& error) {
    throw platform::EError(
        MessageText("doc_error_readonlyfolder",
                    {platform::ShownPath(error.Path()), platform::ShownPath(error.Folder())}));
  }
}
