#include "app/window/WebEngineLocales.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>
#include <QtGlobal>

namespace qm::window {
namespace {

constexpr char kHelper[] = "QtWebEngineProcess";
// The helper is a small launcher of Qt's web engine library; anything larger is not it.
constexpr qint64 kMaxHelperBytes = 16 * 1024 * 1024;

QByteArray ReadBounded(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxHelperBytes) return {};
  return file.readAll();
}

// The copy of the system's helper in the user's cache folder, brought up to date; an
// empty text when it cannot be made.
QString HelperInUserCache() {
  const QString system_helper =
      QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QLatin1Char('/') + kHelper;
  const QByteArray program = ReadBounded(system_helper);
  if (program.isEmpty()) return {};
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                         QStringLiteral("/quavermill-ripper/moteur-web");
  const QString copy = folder + QLatin1Char('/') + kHelper;
  if (ReadBounded(copy) == program) return copy;
  if (!QDir().mkpath(folder)) return {};
  QSaveFile out(copy);
  if (!out.open(QIODevice::WriteOnly) || out.write(program) != program.size()) return {};
  out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return out.commit() ? copy : QString();
}

}  // namespace

void IndiquerLocalesDuMoteurWeb() {
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_LOCALES_PATH")) {
    const QString folder =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtwebengine_locales");
    qputenv("QTWEBENGINE_LOCALES_PATH", QFile::encodeName(folder));
  }
  if (!qEnvironmentVariableIsSet("QTWEBENGINEPROCESS_PATH")) {
    const QString helper = HelperInUserCache();
    if (!helper.isEmpty()) qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(helper));
  }
}

}  // namespace qm::window
