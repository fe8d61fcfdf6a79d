#include "documents/CheckedSave.h"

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
  stamp = write();
  if (gone) platform::Ui().ShowMessage(MessageText("doc_saved_again", {platform::ShownPath(path)}));
  return true;
}
