// The dialogs of the window in tests: every text shown is recorded, and questions are
// answered from a script, so that nothing waits on a person.
#pragma once

#include <deque>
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
    if (answers.empty()) return confirm_answer;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::u16string InputBox(const std::u16string& title, const std::u16string& prompt,
                          int max_length) override {
    inputs.push_back({title, prompt, max_length});
    return input_answer;
  }

  struct Input {
    std::u16string title;
    std::u16string prompt;
    int max_length = 0;
  };

  std::vector<std::u16string> messages;
  std::vector<std::u16string> errors;
  std::vector<std::u16string> questions;
  bool confirm_answer = false;
  std::deque<bool> answers;  // the next questions' answers, before confirm_answer
  std::vector<Input> inputs;
  std::u16string input_answer;  // empty also stands for a cancelled box
  std::function<void(const std::u16string&)> on_message;
};

}  // namespace qm::test
