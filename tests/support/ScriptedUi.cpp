/*
 * Stands in for the user in tests: each dialog call is recorded in `shown` and then answered from
 * a queue the test filled. The yes/no and OK/Cancel questions share `answers` through NextAnswer,
 * and the file and folder dialogs share `files` through NextFile, so each queue must follow the
 * order of the calls across its kinds.
 */
#include "ScriptedUi.h"

#include <gtest/gtest.h>

ScriptedUi::ScriptedUi() { platform::SetUi(this); }
ScriptedUi::~ScriptedUi() { platform::SetUi(nullptr); }

void ScriptedUi::ShowMessage(const std::string& text) {
  shown.push_back({"message", platform::ApplicationTitle(), text, ""});
}

bool ScriptedUi::AskYesNo(const std::string& caption, const std::string& text) {
  return NextAnswer("yesno", caption, text);
}

bool ScriptedUi::AskYesNoDefaultNo(const std::string& caption, const std::string& text) {
  return NextAnswer("yesno-default-no", caption, text);
}

bool ScriptedUi::AskOkCancel(const std::string& caption, const std::string& text) {
  return NextAnswer("okcancel", caption, text);
}

bool ScriptedUi::NextAnswer(const char* kind, const std::string& caption, const std::string& text) {
  // Recorded before the queue is looked at, so that an unexpected question is in `shown` too.
  shown.push_back({kind, caption, text, ""});
  if (answers.empty()) {
    // ADD_FAILURE marks the test failed but does not stop it, so the caller still needs an answer
    // and gets false.
    ADD_FAILURE() << "unexpected question: " << text;
    return false;
  }
  bool answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedUi::ChooseFileToOpen(const std::string& filter,
                                                        const std::string& folder) {
  return NextFile("open", filter, folder);
}

std::optional<std::string> ScriptedUi::ChooseFileToSave(const std::string& filter) {
  return NextFile("save", filter, "");
}

std::optional<std::string> ScriptedUi::ChooseFolder(const std::string& folder) {
  return NextFile("folder", "", folder);
}

std::optional<std::string> ScriptedUi::NextFile(const char* kind, const std::string& filter,
                                                const std::string& folder) {
  // A file dialog has no caption here; its filter is kept in the text field.
  shown.push_back({kind, "", filter, folder});
  if (files.empty()) {
    ADD_FAILURE() << "unexpected " << kind << " dialog";
    return std::nullopt;
  }
  std::optional<std::string> file = files.front();
  files.pop_front();
  return file;
}

std::vector<std::string> ScriptedUi::Messages() const {
  std::vector<std::string> texts;
  for (const Shown& s : shown)
    if (s.kind == "message") texts.push_back(s.text);
  return texts;
}
