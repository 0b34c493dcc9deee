// Where accepted connections wait for their request head, all on one thread,
// so that clients that send slowly or not at all hold no worker. A connection
// is handed on as soon as its head has arrived (a blank line), or when it has
// sent the most a head may take, has closed its side, or its deadline has
// passed: the worker then answers or closes it as the bytes received allow.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qm::refserver {

class HeadGate {
 public:
  using Clock = std::chrono::steady_clock;
  // Takes over a connection with the bytes received so far and its head's deadline.
  using Handover = std::function<void(int fd, std::string received, Clock::time_point deadline)>;

  // Connections beyond this many waiting at once are closed on arrival.
  static constexpr size_t kMaxWaiting = 1024;

  HeadGate(Clock::duration timeout, size_t max_head_bytes, Handover handover);
  // Stops waiting and closes the connections still waiting.
  ~HeadGate();
  HeadGate(const HeadGate&) = delete;
  HeadGate& operator=(const HeadGate&) = delete;

  // Takes a newly accepted connection; safe from any thread.
  void Admit(int fd);

 private:
  struct Waiting {
    int fd;
    Clock::time_point deadline;
    std::string received;
  };

  void Run();
  void TakeAdmitted();
  enum class Read { kMore, kEnded, kFailed };
  // Reads what the connection has sent so far.
  Read ReadFrom(Waiting& w) const;
  bool IsDone(const Waiting& w, Clock::time_point now) const;
  void Release(Waiting& w, bool hand_on);
  void Wake() const;

  const Clock::duration timeout_;
  const size_t max_head_bytes_;
  const Handover handover_;
  int wake_[2] = {-1, -1};  // a pipe: a byte written wakes the thread
  std::mutex mutex_;
  std::vector<Waiting> admitted_;  // under mutex_
  bool stopping_ = false;          // under mutex_
  std::vector<Waiting> waiting_;   // the thread's own
  std::atomic<size_t> held_{0};    // connections admitted and not yet handed on or closed
  std::thread thread_;
};

}  // namespace qm::refserver
