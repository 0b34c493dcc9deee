/*
 * Silences Qt WebEngine's start-up notices: one by a logging rule, the other by a message handler
 * chained before the handler found at install time.
 */
#include "app/window/WebEngineNotices.h"

#include <QLoggingCategory>
#include <QString>
#include <atomic>

namespace qm::window {
namespace {

std::atomic<QtMessageHandler> handler_before{nullptr};

// Messages come from Qt WebEngine's threads too: the handler only reads.
void SansNoteDuBacASable(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Only this exact text is dropped. Any other message reaches the earlier handler, or goes
  // nowhere when none was stored.
  if (message == QLatin1StringView("Sandboxing disabled by user.")) return;
  const QtMessageHandler before = handler_before.load();
  if (before != nullptr) before(type, context, message);
}

}  // namespace

void TaireRapportDuMoteurWeb() { QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false")); }

void TaireNoteDuBacASable() {
  // A stored predecessor marks the filter as installed, and a call that finds one installs
  // nothing.
  if (handler_before.load() != nullptr) return;
  handler_before.store(qInstallMessageHandler(SansNoteDuBacASable));
}

}  // namespace qm::window
