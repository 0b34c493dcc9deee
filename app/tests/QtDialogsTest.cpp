// The program's real Qt dialogs, shown offscreen and answered through their own
// widgets: the question's default answer is "No", and the input box takes at most
// the characters it is given.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app/window/QtDialogs.h"

namespace qm::window {
namespace {

// Runs `answer` on the dialog once it is shown (the dialog's own event loop runs the
// timer); a dialog that never shows leaves the test to its time-out.
void WhenShown(const std::function<void(QWidget*)>& answer) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    answer(dialog);
  });
  poll->start();
}

void PressEnter(QWidget* widget) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

TEST(QtDialogs, TheQuestionsDefaultAnswerIsNoAndYesMustBeChosen) {
  QtDialogs dialogs;
  bool no_is_default = false;
  WhenShown([&](QWidget* shown) {
    auto* box = qobject_cast<QMessageBox*>(shown);
    ASSERT_NE(box, nullptr);
    no_is_default = box->defaultButton() == box->button(QMessageBox::No);
    PressEnter(box);
  });
  EXPECT_FALSE(dialogs.Confirm(u"Envoyer ?"));
  EXPECT_TRUE(no_is_default);

  WhenShown([](QWidget* shown) {
    qobject_cast<QMessageBox*>(shown)->button(QMessageBox::Yes)->click();
  });
  EXPECT_TRUE(dialogs.Confirm(u"Envoyer ?"));
}

TEST(QtDialogs, TheInputBoxKeepsAtMostItsLengthAndACancelGivesNothing) {
  QtDialogs dialogs;
  QString shown_label;
  WhenShown([&](QWidget* shown) {
    auto* box = qobject_cast<QInputDialog*>(shown);
    ASSERT_NE(box, nullptr);
    shown_label = box->labelText();
    QLineEdit* field = box->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->insert(QString(300, QLatin1Char('x')));
    PressEnter(field);
  });
  EXPECT_EQ(dialogs.InputBox(u"Mot de passe", u"Saisir le mot de passe", 255), std::u16string(255, u'x'));
  EXPECT_EQ(shown_label, QStringLiteral("Saisir le mot de passe"));

  WhenShown([](QWidget* shown) {
    auto* box = qobject_cast<QInputDialog*>(shown);
    box->findChild<QLineEdit*>()->insert(QStringLiteral("violone57"));
    box->reject();
  });
  EXPECT_EQ(dialogs.InputBox(u"Mot de passe", u"Saisir le mot de passe", 255), u"");
}

}  // namespace
}  // namespace qm::window
