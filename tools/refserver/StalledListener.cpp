#include "tools/refserver/StalledListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace qm::refserver {
namespace {

// A connection attempt that completes within this time found room in the queue.
constexpr int kHandshakeWaitMs = 200;
// More than the queue of a listener with no backlog ever holds.
constexpr size_t kMaxFillers = 16;

[[noreturn]] void Fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Starts a connection to `port` and waits briefly for its handshake: its socket when
// it completed, -1 (the socket closed) when the listener's queue had no room for it.
int ConnectOrGiveUp(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) Fail("socket");
  const sockaddr_in address = Loopback(port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  pollfd waiting{fd, POLLOUT, 0};
  int error = errno == EINPROGRESS ? 0 : errno;
  if (error == 0 && poll(&waiting, 1, kHandshakeWaitMs) == 1) {
    socklen_t length = sizeof error;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error == 0) return fd;
  }
  close(fd);
  return -1;
}

}  // namespace

StalledListener::StalledListener() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) Fail("socket");
  try {
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) Fail("bind");
    if (listen(listener_, 0) != 0) Fail("listen");
    if (getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) Fail("getsockname");
    port_ = ntohs(address.sin_port);
    for (;;) {
      if (fillers_.size() == kMaxFillers) {
        errno = EAGAIN;
        Fail("the listener's queue does not fill");
      }
      const int filler = ConnectOrGiveUp(port_);
      if (filler < 0) return;  // the queue is full
      fillers_.push_back(filler);
    }
  } catch (...) {
    for (const int fd : fillers_) close(fd);
    close(listener_);
    throw;
  }
}

StalledListener::~StalledListener() {
  for (const int fd : fillers_) close(fd);
  close(listener_);
}

}  // namespace qm::refserver
