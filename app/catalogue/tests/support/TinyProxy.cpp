/*
 * Runs a real tinyproxy as a child process for the proxy tests. The constructor picks a free
 * loopback port, writes a config file into its own temporary folder, spawns tinyproxy in the
 * foreground, and polls until a probe shows that tinyproxy itself answers on that port. If the
 * child exits first, the port was taken and the constructor tries again on a new one, at most five
 * times. Stop terminates and reaps the child, and the destructor calls it.
 */
#include "app/catalogue/tests/support/TinyProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace qm::test {
namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

}  // namespace

// Binds to port 0 so the system picks a free port, reads that port back and frees it; another
// program may take it before tinyproxy does, which is why the start is retried.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr = Loopback(0);
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    throw std::runtime_error("no free loopback port");
  }
  close(fd);
  return ntohs(addr.sin_port);
}

namespace {

constexpr int kStartAttempts = 5;
constexpr auto kStartTimeout = std::chrono::seconds(10);

// True when tinyproxy answers on the port: its statistics host (or, with
// authentication, its refusal) comes from tinyproxy and from nothing else.
bool TinyproxyAnswers(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Another program on the port may never answer.
  const timeval patience{2, 0};
  // Without this receive timeout, a program on the port that never answers would hang the probe.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  const sockaddr_in addr = Loopback(port);
  std::string reply;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
    // tinyproxy answers this host itself instead of forwarding the request.
    const std::string probe = "GET http://tinyproxy.stats/ HTTP/1.0\r\n\r\n";
    if (send(fd, probe.data(), probe.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(probe.size())) {
      char buf[4096];
      ssize_t n;
      while ((n = recv(fd, buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<size_t>(n));
    }
  }
  close(fd);
  // The reply counts only if it is an HTTP/1.0 response whose Server header names tinyproxy.
  return reply.starts_with("HTTP/1.0 ") && reply.find("\r\nServer: tinyproxy/") != std::string::npos;
}

}  // namespace

TinyProxy::TinyProxy(const std::string& user, const std::string& password) {
  // Each attempt asks for a fresh port; after five failed attempts the constructor throws.
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    if (Start(FreeLoopbackPort(), user, password)) return;
  }
  throw std::runtime_error("tinyproxy found no free port");
}

bool TinyProxy::Start(int port, const std::string& user, const std::string& password) {
  port_ = port;
  std::string conf = "Port " + std::to_string(port_) +
                     "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 60\nMaxClients 50\n"
                     "LogLevel Info\nDisableViaHeader Yes\nLogFile \"" +
                     (dir_ / "tinyproxy.log").string() + "\"\n";
  // Basic authentication is configured only when a user name is given.
  if (!user.empty()) conf += "BasicAuth " + user + " " + password + "\n";
  WriteFile(dir_ / "tinyproxy.conf", conf);
  // Passes "-d" so tinyproxy stays in the foreground, as the child this object waits for and
  // stops.
  pid_ = SpawnChild({"tinyproxy", "-d", "-c", (dir_ / "tinyproxy.conf").string()}, {-1, -1, -1});
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // WNOHANG checks for an exit without blocking; an exit during start-up is taken as a port
    // already in use.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;  // it could not listen: the port was taken meanwhile
      return false;
    }
    if (TinyproxyAnswers(port_)) return true;
    // Polls every 20 ms for up to ten seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A tinyproxy that is alive but never answers is stopped before the throw, so no child is left
  // behind.
  Stop();
  throw std::runtime_error("tinyproxy does not answer");
}

void TinyProxy::Stop() {
  // Nothing is running, so a second Stop or the destructor after a failed start does nothing.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Waits for the child to end, so it does not linger after the object is gone.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

TinyProxy::~TinyProxy() { Stop(); }

std::string TinyProxy::Log() const { return ReadFile(dir_ / "tinyproxy.log"); }

}  // namespace qm::test
