// Keeps the requests to one outside service at least an interval apart, counted from
// the end of one request to the start of the next: the service, which sees each
// request arrive before it answers, then never finds two closer than the interval.
// The clock is a parameter so that tests check the waits without timing anything.
#pragma once

#include <chrono>
#include <optional>

namespace qm::catalogue {

class RequestClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~RequestClock() = default;
  virtual TimePoint Now() = 0;
  virtual void Wait(std::chrono::milliseconds duration) = 0;
};

// The steady clock; its waits keep the host's message pump running.
RequestClock& SystemRequestClock();

class RequestSpacing {
 public:
  RequestSpacing(std::chrono::milliseconds interval, RequestClock& clock)
      : interval_(interval), clock_(clock) {}

  // Waits until the interval has passed since the end of the last request.
  void AttendreTour();
  // Records that a request has just ended (answered or not).
  void RequeteTerminee();

 private:
  std::chrono::milliseconds interval_;
  RequestClock& clock_;
  std::optional<RequestClock::TimePoint> last_end_;
};

}  // namespace qm::catalogue
