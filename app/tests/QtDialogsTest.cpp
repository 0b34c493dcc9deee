// The program's real Qt dialogs, shown offscreen and answered through their own
// widgets: the question's default answer is "No", and the input box takes at most
// the characters it is given. Qt's own texts follow the locale, French when none is set.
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
#include "app/window/QtTranslations.h"
#include "tests/support/TestSupport.h"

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

TEST(QtTranslations, TheStandardButtonsSpeakTheLocalesLanguageAndFrenchWithoutOne) {
  struct Case {
    const char* lc_all;
    const char* lang;
    const char* yes;
    const char* no;
    const char* cancel;
  };
  const Case cases[] = {
      {"", "", "&Oui", "&Non", "Annuler"},  // no locale at all
      {"", "fr_FR.UTF-8", "&Oui", "&Non", "Annuler"},
      {"", "C.UTF-8", "&Oui", "&Non", "Annuler"},
      {"POSIX", "de_DE.UTF-8", "&Oui", "&Non", "Annuler"},  // LC_ALL wins
      {"", "de_DE.UTF-8", "&Ja", "&Nein", "Abbrechen"},
      {"", "en_GB.UTF-8", "&Yes", "&No", "Cancel"},  // Qt's own language: nothing to load
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("LC_ALL=") + c.lc_all + " LANG=" + c.lang);
    test::ScopedEnvironment environment;
    environment.Unset("LC_MESSAGES");
    for (const auto& [name, value] : {std::pair{"LC_ALL", c.lc_all}, std::pair{"LANG", c.lang}}) {
      if (*value == '\0') {
        environment.Unset(name);
      } else {
        environment.Set(name, value);
      }
    }
    QTranslator translator;
    EXPECT_EQ(InstallerTraductionsQt(translator, LocaleDesMessages()), std::string(c.yes) != "&Yes");
    const QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), c.yes);
    EXPECT_EQ(box.button(QMessageBox::No)->text().toStdString(), c.no);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(), c.cancel);
  }
}

}  // namespace
}  // namespace qm::window
