#pragma once

#include <functional>

#include "platform/UiService.h"

// The message boxes, questions and open-file dialog that the user sees. Installs itself for its
// lifetime.
class QtUiService : public platform::UiService {
 public:
  QtUiService();
  ~QtUiService() override;
  QtUiService(const QtUiService&) = delete;
  QtUiService& operator=(const QtUiService&) = delete;

  void ShowMessage(const std::string& text) override;
  // With a button that opens the run log on the newest run.
  void ShowRunFailure(const std::string& text) override;
  bool AskYesNo(const std::string& caption, const std::string& text) override;
  bool AskYesNoDefaultNo(const std::string& caption, const std::string& text) override;
  bool AskOkCancel(const std::string& caption, const std::string& text) override;
  std::optional<std::string> ChooseFileToOpen(const std::string& filter,
                                              const std::string& folder) override;
  std::optional<std::string> ChooseFileToSave(const std::string& filter) override;
  std::optional<std::string> ChooseNewFile(const std::string& filter) override;
  std::optional<std::string> ChooseFolder(const std::string& folder) override;

  // Nobody answers from now on, as when a stop signal ends the program: the message boxes and
  // file dialogs that are open close unanswered, messages go to standard error, questions are
  // answered No or Cancel, and no file is chosen.
  void EndUnattended();
};

// Opens the run log on its newest run, for the button of a failed run's message. The run log
// window sets it for its lifetime, so that the service need not know the window.
void SetRunLogOpener(std::function<void()> open);
