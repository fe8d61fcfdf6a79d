/*
 * Keeps the one process-wide pointer to the service that shows dialogs, together with the
 * application title. Callers go through Ui() at each use, so a service installed by SetUi answers
 * from the next call on. Before the first SetUi, and again after SetUi(nullptr), the built-in
 * silent service stands in, so Ui() needs no null check.
 */
#include "platform/UiService.h"

namespace platform {
namespace {

// Before the windows install theirs: nothing is shown and every question is declined.
class SilentUi : public UiService {
 public:
  void ShowMessage(const std::string&) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  bool AskOkCancel(const std::string&, const std::string&) override { return false; }
  std::optional<std::string> ChooseFileToOpen(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseFileToSave(const std::string&) override { return std::nullopt; }
  std::optional<std::string> ChooseFolder(const std::string&) override { return std::nullopt; }
};

SilentUi silentUi;
UiService* currentUi = &silentUi;
std::string applicationTitle;

}  // namespace

UiService& Ui() { return *currentUi; }
void SetUi(UiService* service) { currentUi = service ? service : &silentUi; }

const std::string& ApplicationTitle() { return applicationTitle; }
void SetApplicationTitle(const std::string& title) { applicationTitle = title; }

}  // namespace platform
