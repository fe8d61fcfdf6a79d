#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/UiService.h"

// Answers questions from a queue and records everything it was asked to show. Installs itself
// for its lifetime.
class ScriptedUi : public platform::UiService {
 public:
  struct Shown {
    std::string kind;  // "message", "yesno", "yesno-default-no", "okcancel", "open", "save"
    std::string caption;
    std::string text;
    // Where a file or folder dialog started, native.
    std::string folder;
  };

  ScriptedUi();
  ~ScriptedUi() override;

  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& caption, const std::string& text) override;
  bool AskYesNoDefaultNo(const std::string& caption, const std::string& text) override;
  bool AskOkCancel(const std::string& caption, const std::string& text) override;
  std::optional<std::string> ChooseFileToOpen(const std::string& filter,
                                              const std::string& folder) override;
  // Takes its answer from `files` as the open dialog does; recorded as "save".
  std::optional<std::string> ChooseFileToSave(const std::string& filter) override;
  // Also from `files`; recorded as "folder".
  std::optional<std::string> ChooseFolder(const std::string& folder) override;

  // Answers for the next questions, in order; an unanswered question fails the test.
  std::deque<bool> answers;
  // Files for the next open dialogs; nullopt cancels.
  std::deque<std::optional<std::string>> files;
  std::vector<Shown> shown;

  std::vector<std::string> Messages() const;

 private:
  std::optional<std::string> NextFile(const char* kind, const std::string& filter,
                                      const std::string& folder);
  bool NextAnswer(const char* kind, const std::string& caption, const std::string& text);
};
