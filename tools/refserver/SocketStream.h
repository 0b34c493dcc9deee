// The stream of one accepted connection as cpp-httplib reads and writes it:
// buffered, with a bound on the bytes it delivers and with time limits that a
// slow client cannot stretch. The head must arrive whole before its deadline;
// once the body starts, every wait is bounded and, after a grace period, the
// body must keep up a minimum average rate. Once the exchange is marked to be
// dropped, the reply is swallowed; once it is marked stalled, the first write waits
// for the client to close the connection, and the reply is swallowed too.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "tools/refserver/RawServer.h"

namespace qm::refserver {

class SocketStream : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;
  // The longest a stalled exchange holds its connection.
  static constexpr std::chrono::seconds kLongestStall{120};

  // `head_start` holds bytes already received from the socket; they are read first.
  SocketStream(int fd, std::string head_start, Clock::time_point head_deadline,
               const RawServer::Limits& limits, const RawServer::Exchange& exchange);

  // The head has been read: from now on at most `budget` more bytes are
  // delivered, under the body's time limits.
  void StartBody(size_t budget);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

 private:
  ssize_t ReadBuffered(char* ptr, size_t size);
  ssize_t Receive(char* ptr, size_t size) const;
  // How long the next wait for incoming bytes may last; zero or less: none.
  Clock::duration ReadWait() const;
  // Under a highest body rate: waits until the body's bytes so far are due, and gives
  // the most bytes the next read may take.
  size_t KeepToBodyRate(size_t size) const;

  const int fd_;
  const RawServer::Limits& limits_;
  const RawServer::Exchange& exchange_;
  const Clock::time_point head_deadline_;
  std::string buffer_;
  size_t begin_ = 0;
  size_t delivered_ = 0;
  size_t limit_;
  bool in_body_ = false;
  Clock::time_point body_start_{};
  size_t body_start_delivered_ = 0;
  bool stalled_ = false;  // the stall's wait is over
};

}  // namespace qm::refserver
