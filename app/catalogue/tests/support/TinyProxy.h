// A real HTTP proxy for the tests: Debian's tinyproxy on a free loopback port, with
// Basic authentication when credentials are given. Ready once tinyproxy itself
// answers on that port; started again on another port when some other program took
// the port first. Stopped when the object goes away, killed when the test program
// ends without that.
#pragma once

#include <sys/types.h>
#include <string>

#include "tests/support/TestSupport.h"

namespace qm::test {

class TinyProxy {
 public:
  TinyProxy(const std::string& user = "", const std::string& password = "");
  ~TinyProxy();
  TinyProxy(const TinyProxy&) = delete;
  TinyProxy& operator=(const TinyProxy&) = delete;

  int port() const { return port_; }
  // tinyproxy's own log, which names every request it forwarded.
  std::string Log() const;

 private:
  // Starts tinyproxy on `port`; false when it ended because the port was taken.
  bool Start(int port, const std::string& user, const std::string& password);
  void Stop();

  TempDir dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// A loopback port that nothing listens on at the moment of the call.
int FreeLoopbackPort();


}  // namespace qm::test
