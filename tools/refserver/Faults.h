// Fault injection: the next N requests are answered with status 500, or the next
// N connections are closed without a reply, or the next N requests are read whole
// (an upload's body included) and then never answered: the connection is held open
// until the client gives up. Drops are used up first, then stalls, then failures.
#pragma once

#include <atomic>

namespace qm::refserver {

class Faults {
 public:
  enum class Action { kServe, kFail, kDrop, kStall };

  // A negative count leaves that one as it is.
  void Set(int fail, int drop, int stall = -1) {
    if (fail >= 0) fail_.store(fail);
    if (drop >= 0) drop_.store(drop);
    if (stall >= 0) stall_.store(stall);
  }
  int pending_failures() const { return fail_.load(); }
  int pending_drops() const { return drop_.load(); }
  int pending_stalls() const { return stall_.load(); }

  // Decides the fate of one request, using up one pending fault if any.
  Action Next() {
    if (TakeOne(drop_)) return Action::kDrop;
    if (TakeOne(stall_)) return Action::kStall;
    if (TakeOne(fail_)) return Action::kFail;
    return Action::kServe;
  }

 private:
  static bool TakeOne(std::atomic<int>& counter) {
    int n = counter.load();
    while (n > 0)
      if (counter.compare_exchange_weak(n, n - 1)) return true;
    return false;
  }

  std::atomic<int> fail_{0};
  std::atomic<int> drop_{0};
  std::atomic<int> stall_{0};
};

}  // namespace qm::refserver
