#pragma once

#include <optional>
#include <string>

namespace platform {

// Message boxes, questions and the open-file dialog. The windows install the real one; tests
// install a scripted one. All texts are in the code page.
class UiService {
 public:
  virtual ~UiService() = default;

  // A plain message box with an OK button and the application title as its caption.
  virtual void ShowMessage(const std::string& text) = 0;
  // The message of a failed engine run; the window's leads on to the run log.
  virtual void ShowRunFailure(const std::string& text) { ShowMessage(text); }
  // Two-button questions with a caption of their own; true for Yes and OK.
  virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
  virtual bool AskOkCancel(const std::string& caption, const std::string& text) = 0;
  // A Yes/No question whose default button (Enter) is No: for a step that is seldom meant.
  virtual bool AskYesNoDefaultNo(const std::string& caption, const std::string& text) {
    return AskYesNo(caption, text);
  }
  // The open-file dialog with a filter such as "Library File (.plb)|*.PLB", starting in the
  // folder (native; empty: where the dialog starts by itself); the chosen path as the file system
  // spells it (native), or nullopt when cancelled.
  virtual std::optional<std::string> ChooseFileToOpen(const std::string& filter,
                                                      const std::string& folder) = 0;
  // The save dialog, with the same filter and result; a file that exists is asked about there.
  virtual std::optional<std::string> ChooseFileToSave(const std::string& filter) = 0;
  // The same for a file that the caller makes and never writes over: a file that exists is left
  // to the caller to refuse, with no question before.
  virtual std::optional<std::string> ChooseNewFile(const std::string& filter) {
    return ChooseFileToSave(filter);
  }
  // The folder dialog, by the same rules; the chosen folder, native.
  virtual std::optional<std::string> ChooseFolder(const std::string& folder) = 0;
};

UiService& Ui();
// The service is not owned; nullptr restores the one that ignores everything.
void SetUi(UiService* service);

// The application object's title, the caption of plain message boxes.
const std::string& ApplicationTitle();
void SetApplicationTitle(const std::string& title);

}  // namespace platform
