// A loopback socket that accepts connections (the kernel completes them) and never
// answers: a server that takes a request and stays silent.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace qm::test {

class SilentSocket {
 public:
  SilentSocket() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(fd_, 16), 0);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  }
  ~SilentSocket() {
    for (const int fd : accepted_) close(fd);
    close(fd_);
  }
  SilentSocket(const SilentSocket&) = delete;
  SilentSocket& operator=(const SilentSocket&) = delete;
  // "http://127.0.0.1:<port>"
  const std::string& url() const { return url_; }

  // True once a client has closed its connection: it gave up waiting. What clients
  // sent is read and dropped as it comes; nothing is ever answered.
  bool AClientHungUp() {
    for (int fd; (fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
      accepted_.push_back(fd);
    }
    for (const int fd : accepted_) {
      char sent[4096];
      ssize_t got;
      while ((got = recv(fd, sent, sizeof sent, 0)) > 0) {
      }
      if (got == 0) return true;
    }
    return false;
  }

 private:
  int fd_ = -1;
  std::string url_;
  std::vector<int> accepted_;
};

}  // namespace qm::test
