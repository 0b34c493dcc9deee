#include "app/window/WebEngineLocales.h"

#include <QByteArray>
#include <QFile>
#include <QLibraryInfo>
#include <QString>
#include <QtGlobal>

namespace qm::window {

void IndiquerLocalesDuMoteurWeb() {
  if (qEnvironmentVariableIsSet("QTWEBENGINE_LOCALES_PATH")) return;
  const QString folder =
      QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtwebengine_locales");
  qputenv("QTWEBENGINE_LOCALES_PATH", QFile::encodeName(folder));
}

}  // namespace qm::window
