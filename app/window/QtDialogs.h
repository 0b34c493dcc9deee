// The dialogs of the program, shown with Qt message boxes over the main window.
#pragma once

#include <QWidget>

#include "app/workflow/Dialogs.h"

namespace qm::window {

class QtDialogs : public workflow::Dialogs {
 public:
  // The boxes are centred on `owner` once it is set; before that they have no owner.
  void SetOwner(QWidget* owner) { owner_ = owner; }

  void ShowMessage(const std::u16string& text) override;
  void ShowError(const std::u16string& text) override;
  bool Confirm(const std::u16string& text) override;
  std::u16string InputBox(const std::u16string& title, const std::u16string& prompt,
                          int max_length) override;

 private:
  QWidget* owner_ = nullptr;
};

}  // namespace qm::window
