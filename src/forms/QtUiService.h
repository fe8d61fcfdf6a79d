#pragma once

#include "platform/UiService.h"

// The message boxes, questions and open-file dialog that the user sees. Installs itself for its
// lifetime.
class TQtUiService : public platform::TUiService {
 public:
  TQtUiService();
  ~TQtUiService() override;
  TQtUiService(const TQtUiService&) = delete;
  TQtUiService& operator=(const TQtUiService&) = delete;

  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& caption, const std::string& text) override;
  bool AskOkCancel(const std::string& caption, const std::string& text) override;
  std::optional<std::string> ChooseFileToOpen(const std::string& filter) override;
};
