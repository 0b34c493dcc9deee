/*
 * Implements the `httplib::Stream` for one connection's socket. `read` serves the bytes passed in
 * at construction first, then refills `buffer_` from the socket, and counts every byte delivered
 * against `limit_`. That limit starts at the head bound and is reset to `delivered_` plus the body
 * budget by `StartBody`, which must come after the head is read. Every wait goes through `WaitFor`
 * with a length from `ReadWait`, and `KeepToBodyRate` can slow body reads to a highest rate.
 * `write` reads the exchange's drop and stall flags before it sends anything.
 */
#include "tools/refserver/SocketStream.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

namespace qm::refserver {

namespace {

using std::chrono::milliseconds;

// Reads asking for at least this many bytes while the buffer is empty go straight into the
// caller's buffer.
constexpr size_t kRefill = 4096;

// Saturating add: `delivered_` 10 plus a budget of SIZE_MAX gives SIZE_MAX rather than wrapping to
// 9.
size_t AddCapped(size_t a, size_t b) { return a > SIZE_MAX - b ? SIZE_MAX : a + b; }

bool WaitFor(int fd, short events, SocketStream::Clock::duration wait) {
  // A wait of zero or less counts as a timeout without polling.
  if (wait <= SocketStream::Clock::duration::zero()) return false;
  // Rounded up, so that a wait of a fraction of a millisecond still polls.
  const auto ms = std::chrono::ceil<milliseconds>(wait).count();
  // Clamped so that very long waits still fit `poll`'s int timeout.
  const int timeout = static_cast<int>(std::min<decltype(ms)>(ms, INT32_MAX));
  pollfd p{fd, events, 0};
  int rc;
  // After EINTR, `poll` is called again with the whole timeout.
  do rc = poll(&p, 1, timeout);
  while (rc < 0 && errno == EINTR);
  // Hang-up and error count as ready, so the caller's `recv` sees the end of stream or the error
  // instead of waiting.
  return rc > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
}

// Holds a stalled exchange's connection until the client closes it or the longest stall
// has passed; whatever the client sends meanwhile is read and dropped.
void WaitForClientToLeave(int fd) {
  const auto until = SocketStream::Clock::now() + SocketStream::kLongestStall;
  char sink[4096];
  while (WaitFor(fd, POLLIN | POLLRDHUP, until - SocketStream::Clock::now())) {
    const ssize_t n = recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    // A return of 0 means the client closed; any error other than EAGAIN or EINTR also ends the
    // hold.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
  }
}

// On failure, `ip` and `port` are left untouched. For a family other than IPv4 or IPv6, `ip`
// becomes empty and `port` is left untouched.
void AddressOf(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  const int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                      : getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  if (rc != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
    inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    port = ntohs(in6->sin6_port);
  }
  ip = text;
}

}  // namespace

SocketStream::SocketStream(int fd, std::string head_start, Clock::time_point head_deadline,
                           const RawServer::Limits& limits, const RawServer::Exchange& exchange)
    : fd_(fd),
      limits_(limits),
      exchange_(exchange),
      head_deadline_(head_deadline),
      buffer_(std::move(head_start)),
      limit_(RawServer::kMaxHeadBytes) {}

void SocketStream::StartBody(size_t budget) {
  // The budget counts from the bytes already delivered, so the head's bytes do not use it up.
  limit_ = AddCapped(delivered_, budget);
  in_body_ = true;
  body_start_ = Clock::now();
  body_start_delivered_ = delivered_;
}

SocketStream::Clock::duration SocketStream::ReadWait() const {
  const Clock::time_point now = Clock::now();
  Clock::time_point until = now + limits_.read_wait;
  // While reading the head, a wait ends at the earlier of `read_wait` and the head deadline.
  if (!in_body_) return std::min(until, head_deadline_) - now;
  if (limits_.min_body_rate > 0) {
    // The moment the body's average rate would fall below the minimum, given
    // the bytes it has brought so far, and never before the grace period ends.
    const auto earned =
        std::chrono::duration<double>(static_cast<double>(delivered_ - body_start_delivered_) /
                                      static_cast<double>(limits_.min_body_rate));
    const auto allowed = std::max<Clock::duration>(
        limits_.body_grace, std::chrono::duration_cast<Clock::duration>(earned));
    until = std::min(until, body_start_ + allowed);
  }
  return until - now;
}

bool SocketStream::is_readable() const {
  // Buffered bytes make the stream readable at once, without a wait.
  return begin_ < buffer_.size() || WaitFor(fd_, POLLIN, ReadWait());
}

bool SocketStream::is_writable() const { return WaitFor(fd_, POLLOUT, limits_.write_wait); }

size_t SocketStream::KeepToBodyRate(size_t size) const {
  if (!in_body_ || limits_.max_body_rate == 0) return size;
  // The moment the bytes so far are due at the highest rate: 3000 bytes at 1000 B/s are due 3 s
  // after the body started, and the read sleeps until then.
  const auto due = body_start_ + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(
                                         static_cast<double>(delivered_ - body_start_delivered_) /
                                         static_cast<double>(limits_.max_body_rate)));
  std::this_thread::sleep_until(due);
  // About a twentieth of a second's worth at a time, so that the rate stays even.
  return std::min(size, std::max<size_t>(1, limits_.max_body_rate / 20));
}

ssize_t SocketStream::read(char* ptr, size_t size) {
  // Once the limit is reached, every read fails with -1.
  if (delivered_ >= limit_) return -1;
  // The request is capped first by the bytes left under the limit, then by the rate.
  const ssize_t n = ReadBuffered(ptr, KeepToBodyRate(std::min(size, limit_ - delivered_)));
  if (n > 0) delivered_ += static_cast<size_t>(n);
  return n;
}

ssize_t SocketStream::write(const char* ptr, size_t size) {
  // Only the first write of a stalled exchange blocks until the client leaves; `stalled_` keeps
  // later writes from waiting again.
  if (exchange_.stall && !stalled_) {
    WaitForClientToLeave(fd_);
    stalled_ = true;
  }
  // Reports the whole size as written, so that the library finishes the exchange with nothing
  // sent.
  if (exchange_.drop || exchange_.stall) return static_cast<ssize_t>(size);
  if (!is_writable()) return -1;
  ssize_t n;
  // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE.
  do n = send(fd_, ptr, size, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n;
}

void SocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  AddressOf(fd_, true, ip, port);
}

void SocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
  AddressOf(fd_, false, ip, port);
}

ssize_t SocketStream::ReadBuffered(char* ptr, size_t size) {
  if (begin_ == buffer_.size()) {
    // With the buffer empty, a large read skips the buffer.
    if (size >= kRefill) return Receive(ptr, size);
    buffer_.resize(kRefill);
    const ssize_t n = Receive(buffer_.data(), buffer_.size());
    // On timeout, error or end of stream the buffer is left empty, so `begin_ == buffer_.size()`
    // still holds for the next read.
    buffer_.resize(n > 0 ? static_cast<size_t>(n) : 0);
    begin_ = 0;
    if (n <= 0) return n;
  }
  const size_t n = std::min(size, buffer_.size() - begin_);
  std::memcpy(ptr, buffer_.data() + begin_, n);
  begin_ += n;
  return static_cast<ssize_t>(n);
}

ssize_t SocketStream::Receive(char* ptr, size_t size) const {
  // A wait that runs out is reported as -1, the same as a socket error.
  if (!WaitFor(fd_, POLLIN, ReadWait())) return -1;
  ssize_t n;
  do n = recv(fd_, ptr, size, 0);
  while (n < 0 && errno == EINTR);
  return n;
}

}  // namespace qm::refserver
