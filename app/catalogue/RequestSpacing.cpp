/*
 * Applies the interval between requests on a clock that tests can replace. AttendreTour waits out
 * what remains of the interval since the moment RequeteTerminee last recorded.
 */
#include "app/catalogue/RequestSpacing.h"

#include <thread>

#include "platform/MessagePump.h"

namespace qm::catalogue {
namespace {

constexpr std::chrono::milliseconds kPumpSlice{20};

class SteadyClock : public RequestClock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  void Wait(std::chrono::milliseconds duration) override {
    const TimePoint end = Now() + duration;
    // Sleeps in slices of at most 20 ms and pumps messages after each one. It rereads the clock
    // each time, so an oversleep ends the wait.
    for (TimePoint now = Now(); now < end; now = Now()) {
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, kPumpSlice));
      platform::PumpMessages();
    }
  }
};

}  // namespace

RequestClock& SystemRequestClock() {
  static SteadyClock clock;
  return clock;
}

void RequestSpacing::AttendreTour() {
  if (!last_end_) return;
  // For example, with an interval of 1000 ms and 400.3 ms elapsed, the wait is 600 ms.
  const auto elapsed = clock_.Now() - *last_end_;
  if (elapsed >= interval_) return;
  // Rounded up: a wait cut short by a fraction of a millisecond would break the rule.
  clock_.Wait(std::chrono::ceil<std::chrono::milliseconds>(interval_ - elapsed));
}

void RequestSpacing::RequeteTerminee() { last_end_ = clock_.Now(); }

}  // namespace qm::catalogue
