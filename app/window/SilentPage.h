// The page of the cover search browser. Once made silent, the pages it shows can open
// no dialog box of their own (alerts, confirmations, prompts, file choosers) and
// write nothing to the program's output.
#pragma once

#include <QWebEnginePage>

namespace qm::window {

class SilentPage : public QWebEnginePage {
  Q_OBJECT

 public:
  using QWebEnginePage::QWebEnginePage;

  void SetSilent(bool silent) { silent_ = silent; }
  bool Silent() const { return silent_; }

 protected:
  void javaScriptAlert(const QUrl& origin, const QString& text) override;
  bool javaScriptConfirm(const QUrl& origin, const QString& text) override;
  bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value,
                        QString* result) override;
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                          const QStringList& accepted_types) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int line, const QString& source) override;

 private:
  bool silent_ = false;
};

}  // namespace qm::window
