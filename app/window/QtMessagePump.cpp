/*
 * Registers PumpQtEvents as the platform's message pump for the object's life. Each call runs
 * pending Qt events, unless the previous run ended less than kMinimumInterval ago.
 */
#include "app/window/QtMessagePump.h"

#include <QCoreApplication>
#include <chrono>

#include "platform/MessagePump.h"

namespace qm::window {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMinimumInterval = std::chrono::milliseconds(5);

void PumpQtEvents(void*) {
  static Clock::time_point last{};
  const Clock::time_point now = Clock::now();
  if (now - last < kMinimumInterval) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Timed after processEvents, so the interval counts from the end of the last run.
  last = Clock::now();
}

}  // namespace

QtMessagePump::QtMessagePump() { platform::SetMessagePump(PumpQtEvents, nullptr); }

QtMessagePump::~QtMessagePump() { platform::SetMessagePump(nullptr, nullptr); }

}  // namespace qm::window
