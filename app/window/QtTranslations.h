// Qt's own texts (the standard buttons of every dialog: "Oui", "Non", "Annuler") in
// the language of the system's locale, from Qt's translations folder (Debian's
// qt6-translations-l10n). French when no locale is set: the program's own texts are
// French.
#pragma once

#include <QLocale>
#include <QTranslator>

namespace qm::window {

// The locale of messages: the first of LC_ALL, LC_MESSAGES and LANG that is set;
// French when none is, when it is the C or POSIX locale, or when it names no locale.
QLocale LocaleDesMessages();

// Loads Qt's translation ("qtbase_" and the language) for `locale` into `translator`
// and installs it in the application, which uses it for as long as `translator`
// lives. False when Qt has no translation for that language: its texts stay English.
bool InstallerTraductionsQt(QTranslator& translator, const QLocale& locale);

}  // namespace qm::window
