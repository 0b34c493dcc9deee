// The modal dialogs the workflows show. The program shows them with Qt; tests
// replace them by a scripted implementation so that nothing waits on a person.
#pragma once

#include <string>

#include "app/catalogue/WindowPorts.h"

namespace qm::workflow {

class Dialogs : public catalogue::MessageBoxes {
 public:
  // ShowMessage (from MessageBoxes): a message with an OK button.
  // An error message with the error icon and an OK button.
  virtual void ShowError(const std::u16string& text) = 0;
  // A question with Yes and No buttons; true for Yes.
  virtual bool Confirm(const std::u16string& text) = 0;
  // A small input box with one empty text field (shown as typed, at most
  // `max_length` characters), OK and Cancel; the typed text, empty when cancelled.
  virtual std::u16string InputBox(const std::u16string& title, const std::u16string& prompt,
                                  int max_length) = 0;
};

}  // namespace qm::workflow
