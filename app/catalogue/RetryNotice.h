// What the operator is told while a request waits to try again: why its last attempt
// failed, in words that point at what to check, and the countdown of the pause.
#pragma once

#include <chrono>
#include <string>

#include "app/catalogue/HttpClient.h"
#include "app/catalogue/WindowPorts.h"

namespace qm::catalogue {

// "host:port" (or "host") of a URL, with or without its scheme.
std::string ServerOf(const std::string& url);

// Why the exchange with `url` failed: the host not found, the connection refused, an
// error status (a reply that is not the one asked for), ...
std::u16string RaisonEchec(const HttpReply& reply, const std::string& url);

// True for a failure that every new attempt would meet again: a reply larger than its
// bound, an address no attempt can reach.
bool FailsAtEveryAttempt(HttpFailure failure);

// The message of a request given up for such a failure: what was refused, and where.
std::string TexteRequeteRefusee(const HttpReply& reply, const std::string& url);

// The banner's text: the reason, then the seconds left or the attempt under way.
std::u16string TexteBandeauAttente(const RetryWait& wait);

// The pause before the next attempt, measured on the steady clock.
class PauseCountdown {
 public:
  using Clock = std::chrono::steady_clock;

  PauseCountdown(std::chrono::milliseconds length, Clock::time_point start)
      : end_(start + length) {}

  bool Over(Clock::time_point now) const { return now >= end_; }
  // Whole seconds left, rounded up: 60 at the start of a 59.75 s pause, 0 once over.
  int SecondsLeft(Clock::time_point now) const;
  Clock::duration Left(Clock::time_point now) const { return Over(now) ? Clock::duration{} : end_ - now; }

 private:
  Clock::time_point end_;
};

}  // namespace qm::catalogue
