// The dialogs of the window in tests: every text shown is recorded, and questions are
// answered from a script, so that nothing waits on a person.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/workflow/Dialogs.h"

namespace qm::test {

class ScriptedDialogs : public workflow::Dialogs {
 public:
  void ShowMessage(const std::u16string& text) override {
    messages.push_back(text);
    if (on_message) on_message(text);
  }
  void ShowError(const std::u16string& text) override { errors.push_back(text); }
  bool Confirm(const std::u16string& text) override {
    questions.push_back(text);
    return confirm_answer;
  }

  std::vector<std::u16string> messages;
  std::vector<std::u16string> errors;
  std::vector<std::u16string> questions;
  bool confirm_answer = false;
  std::function<void(const std::u16string&)> on_message;
};

}  // namespace qm::test
