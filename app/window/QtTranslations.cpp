#include "app/window/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace qm::window {

QLocale LocaleDesMessages() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = qEnvironmentVariable(variable);
    if (value.isEmpty()) continue;
    // The codeset and modifier ("fr_FR.UTF-8@euro") are ignored; "C", "POSIX", "C.UTF-8"
    // and any name that is no locale give the C locale.
    const QLocale locale(value);
    if (locale.language() == QLocale::C) break;
    return locale;
  }
  return QLocale(QLocale::French, QLocale::France);
}

bool InstallerTraductionsQt(QTranslator& translator, const QLocale& locale) {
  if (!translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  return QCoreApplication::installTranslator(&translator);
}

}  // namespace qm::window
