#include "app/window/QtDialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "app/window/QtText.h"

namespace qm::window {

void QtDialogs::ShowMessage(const std::u16string& text) {
  QMessageBox::information(owner_, QApplication::applicationDisplayName(), ToQString(text));
}

void QtDialogs::ShowError(const std::u16string& text) {
  QMessageBox::critical(owner_, QApplication::applicationDisplayName(), ToQString(text));
}

bool QtDialogs::Confirm(const std::u16string& text) {
  return QMessageBox::question(owner_, QApplication::applicationDisplayName(), ToQString(text),
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace qm::window
