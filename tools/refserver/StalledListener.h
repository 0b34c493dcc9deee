// A loopback port that never completes a connection, as a host behind a firewall
// that drops connection attempts without a word: a listening socket whose queue of
// completed connections is kept full by connections of its own and never accepted
// from, so that the system drops every further attempt (the client waits for a
// handshake that never comes). No traffic leaves loopback.
#pragma once

#include <vector>

namespace qm::refserver {

class StalledListener {
 public:
  // Throws std::system_error when a socket cannot be made.
  StalledListener();
  ~StalledListener();
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;

  int port() const { return port_; }

 private:
  int listener_ = -1;
  std::vector<int> fillers_;  // the connections that fill the queue
  int port_ = 0;
};

}  // namespace qm::refserver
