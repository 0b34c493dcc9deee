/*
 * Implements the loopback HTTP/1.0 peer that the tests drive from the client's own message pump.
 * Each Step accepts at most one pending connection, drains what has arrived without blocking, and
 * answers once the request is whole. A connection gets exactly one scripted response, after which
 * it is closed, so every request opens a new connection. While `hold` is set, a complete request
 * stays unrecorded in `pending_`, which HoldsCompleteRequest reports.
 */
#include "app/catalogue/tests/support/PumpedHttpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/MessagePump.h"

namespace qm::test {
namespace {

// True once the head and the Content-Length bytes of body that follow it are there.
bool RequestComplete(const std::string& request) {
  // Example: with the blank line at index 100 and "Content-Length: 50", the request is complete
  // once it holds 154 characters.
  const size_t head_end = request.find("\r\n\r\n");
  if (head_end == std::string::npos) return false;
  size_t body_length = 0;
  const size_t field = request.find("\r\nContent-Length: ");
  // Only a Content-Length inside the head counts; a match in the body is ignored.
  if (field != std::string::npos && field < head_end) {
    body_length = std::stoul(request.substr(field + 18));
  }
  return request.size() >= head_end + 4 + body_length;
}

}  // namespace

PumpedHttpPeer::PumpedHttpPeer() {
  // The sockets are non-blocking, so Step returns at once when nothing is pending.
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // No port is set, so the system picks a free one, which getsockname then reads back into
  // `port_`.
  socklen_t len = sizeof addr;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(listener_);
    throw std::runtime_error("cannot listen on loopback");
  }
  port_ = ntohs(addr.sin_port);
}

PumpedHttpPeer::~PumpedHttpPeer() {
  // Removes the pump first, so nothing calls Step on a peer that is being destroyed.
  platform::SetMessagePump(nullptr, nullptr);
  if (conn_ >= 0) close(conn_);
  close(listener_);
}

void PumpedHttpPeer::InstallAsPump() {
  platform::SetMessagePump([](void* self) { static_cast<PumpedHttpPeer*>(self)->Step(); }, this);
}

void PumpedHttpPeer::Step() {
  ++steps;
  if (conn_ < 0) {
    conn_ = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // No client is waiting yet: this step does nothing more.
    if (conn_ < 0) return;
    ++connections;
    pending_.clear();
  }
  char buf[4096];
  ssize_t n;
  while ((n = recv(conn_, buf, sizeof buf, 0)) > 0) pending_.append(buf, static_cast<size_t>(n));
  // An incomplete or held request stays in `pending_` for the next step.
  if (!RequestComplete(pending_) || hold) return;
  requests.push_back(pending_);
  const std::string& response =
      answered_ < responses.size() ? responses[answered_] : HttpResponse(500, "unscripted");
  ++answered_;
  send(conn_, response.data(), response.size(), MSG_NOSIGNAL);
  close(conn_);
  // One response per connection, so the next Step accepts a new client.
  conn_ = -1;
}

bool PumpedHttpPeer::HoldsCompleteRequest() const {
  return hold && conn_ >= 0 && RequestComplete(pending_);
}

// The reason phrase is always "Status"; `extra_headers` must end each of its lines with CRLF.
std::string HttpResponse(int status, const std::string& body, const std::string& extra_headers) {
  return "HTTP/1.0 " + std::to_string(status) +
         " Status\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra_headers +
         "\r\n" + body;
}

}  // namespace qm::test
