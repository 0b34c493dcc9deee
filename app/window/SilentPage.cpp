/*
 * Each JavaScript dialog, file chooser and console hook checks silent_ first. When it is set, the
 * hook does nothing; otherwise the call goes to QWebEnginePage's own.
 */
#include "app/window/SilentPage.h"

namespace qm::window {

void SilentPage::javaScriptAlert(const QUrl& origin, const QString& text) {
  if (!silent_) QWebEnginePage::javaScriptAlert(origin, text);
}

bool SilentPage::javaScriptConfirm(const QUrl& origin, const QString& text) {
  // When silent, the script's confirm gets false without the base page being asked.
  return !silent_ && QWebEnginePage::javaScriptConfirm(origin, text);
}

bool SilentPage::javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value,
                                  QString* result) {
  // When silent, the prompt is declined and result is left unwritten.
  return !silent_ && QWebEnginePage::javaScriptPrompt(origin, text, value, result);
}

QStringList SilentPage::chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                                    const QStringList& accepted_types) {
  // When silent, the chooser returns an empty list: no file is chosen.
  if (silent_) return {};
  return QWebEnginePage::chooseFiles(mode, old_files, accepted_types);
}

void SilentPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                          const QString& message, int line,
                                          const QString& source) {
  if (!silent_) QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
}

}  // namespace qm::window
