/*
 * Waits for request heads on many sockets from one thread. Admit may run on any thread: it queues
 * the descriptor under the mutex and writes a byte to the wake pipe. Run polls the pipe and every
 * waiting socket and reads what has come. It then releases each connection either to the handover
 * with its bytes and deadline, or by closing it. held_ counts connections from Admit until Release
 * and caps them at kMaxWaiting. The destructor stops and joins the thread before closing what is
 * still held.
 */
#include "tools/refserver/HeadGate.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qm::refserver {

namespace {

constexpr size_t kReadSize = 4096;

// A head ends with an empty line; the library also takes lines ended by LF alone.
bool HoldsWholeHead(const std::string& bytes) {
  // "\n\r\n" finds the end of a CRLF head ("\r\n\r\n"), and "\n\n" finds the end of an LF-only
  // one.
  return bytes.find("\n\r\n") != std::string::npos || bytes.find("\n\n") != std::string::npos;
}

// Rounding up keeps poll from waking just before a deadline and looping; 1.2 ms left gives 2. The
// 60000 ms cap keeps the value inside int.
int PollTimeout(HeadGate::Clock::time_point now, HeadGate::Clock::time_point until) {
  if (until <= now) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
  return static_cast<int>(std::min<decltype(ms)>(ms, 60000));
}

}  // namespace

HeadGate::HeadGate(Clock::duration timeout, size_t max_head_bytes, Handover handover)
    : timeout_(timeout), max_head_bytes_(max_head_bytes), handover_(std::move(handover)) {
  // Non-blocking, so Wake never blocks on a full pipe and the drain in TakeAdmitted stops once the
  // pipe is empty.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  thread_ = std::thread([this] { Run(); });
}

HeadGate::~HeadGate() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so any later Admit closes its descriptor instead of queuing it.
    stopping_ = true;
  }
  Wake();
  // Joined before anything is closed, so Run no longer touches waiting_ or the pipe.
  thread_.join();
  for (const Waiting& w : admitted_) close(w.fd);
  for (const Waiting& w : waiting_) close(w.fd);
  close(wake_[0]);
  close(wake_[1]);
}

void HeadGate::Admit(int fd) {
  bool taken = false;
  {
    std::lock_guard lock(mutex_);
    // held_ counts admitted and waiting connections together; Release lowers it from the thread
    // without the mutex.
    if (!stopping_ && held_ < kMaxWaiting) {
      ++held_;
      admitted_.push_back({fd, Clock::now() + timeout_, {}});
      taken = true;
    }
  }
  if (!taken) {
    close(fd);
    return;
  }
  Wake();
}

void HeadGate::Wake() const {
  const char byte = 0;
  // A full pipe already holds a wake-up, so a failed write loses nothing.
  [[maybe_unused]] const ssize_t ignored = write(wake_[1], &byte, 1);
}

void HeadGate::TakeAdmitted() {
  char drain[64];
  // Drains every byte, so several wakes lead to one pass.
  while (read(wake_[0], drain, sizeof drain) > 0) {
  }
  std::lock_guard lock(mutex_);
  for (Waiting& w : admitted_) waiting_.push_back(std::move(w));
  admitted_.clear();
}

HeadGate::Read HeadGate::ReadFrom(Waiting& w) const {
  // Reads at most what the head may still hold: with a limit of 8192 and 6000 bytes received, room
  // is 2192.
  const size_t room = std::min(kReadSize, max_head_bytes_ - w.received.size());
  const size_t old_size = w.received.size();
  w.received.resize(old_size + room);
  ssize_t n;
  // MSG_DONTWAIT keeps a spurious readiness from blocking the whole thread.
  do n = recv(w.fd, w.received.data() + old_size, room, MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  w.received.resize(old_size + (n > 0 ? static_cast<size_t>(n) : 0));
  if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) return Read::kMore;
  return n == 0 ? Read::kEnded : Read::kFailed;
}

// A connection is done waiting once its head is whole, it has sent all a head
// may hold, it has closed its side (a read of nothing) or its time is up.
bool HeadGate::IsDone(const Waiting& w, Clock::time_point now) const {
  return HoldsWholeHead(w.received) || w.received.size() >= max_head_bytes_ || w.deadline <= now;
}

void HeadGate::Release(Waiting& w, bool hand_on) {
  --held_;
  if (hand_on)
    handover_(w.fd, std::move(w.received), w.deadline);
  else
    close(w.fd);
}

void HeadGate::Run() {
  std::vector<pollfd> polled;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    const Clock::time_point now = Clock::now();
    Clock::time_point next = now + std::chrono::seconds(60);
    // The pipe sits at index 0, so waiting_[i] pairs with polled[i + 1].
    polled.assign(1, pollfd{wake_[0], POLLIN, 0});
    for (const Waiting& w : waiting_) {
      polled.push_back({w.fd, POLLIN, 0});
      next = std::min(next, w.deadline);
    }
    int rc;
    do rc = poll(polled.data(), polled.size(), PollTimeout(now, next));
    while (rc < 0 && errno == EINTR);

    const Clock::time_point after = Clock::now();
    std::vector<Waiting> still;
    for (size_t i = 0; i < waiting_.size(); ++i) {
      Waiting& w = waiting_[i];
      const short events = polled[i + 1].revents;
      // POLLHUP and POLLERR are read as well, so that a close or error shows up; sockets with no
      // event are still checked against their deadline.
      const Read read = (events & (POLLIN | POLLHUP | POLLERR)) ? ReadFrom(w) : Read::kMore;
      if (read == Read::kFailed)
        Release(w, false);
      else if (read == Read::kEnded || IsDone(w, after))
        Release(w, true);
      else
        still.push_back(std::move(w));
    }
    waiting_ = std::move(still);
    // New connections join only after the loop, since polled was built from waiting_ as it was
    // before them.
    if (polled[0].revents & POLLIN) TakeAdmitted();
  }
}

}  // namespace qm::refserver
