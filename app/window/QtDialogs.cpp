#include "app/window/QtDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "app/window/QtText.h"
#include "app/workflow/Startup.h"

namespace qm::window {
namespace {

// The dialogs' title. The application has no display name: the window system would
// append it to every window title, and the main window's caption already holds it.
QString Caption() { return QString::fromUtf16(workflow::kProgramCaption); }

}  // namespace

void QtDialogs::ShowMessage(const std::u16string& text) {
  QMessageBox::information(owner_, Caption(), ToQString(text));
}

void QtDialogs::ShowError(const std::u16string& text) {
  QMessageBox::critical(owner_, Caption(), ToQString(text));
}

bool QtDialogs::Confirm(const std::u16string& text) {
  return QMessageBox::question(owner_, Caption(), ToQString(text),
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

std::u16string QtDialogs::InputBox(const std::u16string& title, const std::u16string& prompt,
                                   int max_length) {
  QInputDialog box(owner_);
  box.setWindowTitle(ToQString(title));
  box.setLabelText(ToQString(prompt));
  box.setInputMode(QInputDialog::TextInput);
  if (auto* field = box.findChild<QLineEdit*>()) field->setMaxLength(max_length);
  return box.exec() == QDialog::Accepted ? ToU16(box.textValue()) : std::u16string();
}

}  // namespace qm::window
