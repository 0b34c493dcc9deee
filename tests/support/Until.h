// Waiting in a test for something that happens elsewhere (another process, a server,
// the window's event loop): the condition is asked again every few milliseconds, and
// the wait fails with a message once the time is up, so that a test never goes on
// silently after a wait that did not end, and never sleeps longer than it must.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace qm::test {

// Success as soon as `condition` holds; a failure saying how long it was awaited when
// it still does not hold after `timeout`. A condition that needs the Qt event loop to
// move pumps it itself. Use: ASSERT_TRUE(Until([&] { return ...; }, 30s)) << "what".
inline testing::AssertionResult Until(const std::function<bool()>& condition,
                                      std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return testing::AssertionFailure()
             << "the awaited condition still did not hold after " << timeout.count() << " ms";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return testing::AssertionSuccess();
}

}  // namespace qm::test
