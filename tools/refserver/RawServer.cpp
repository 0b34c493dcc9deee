#include "tools/refserver/RawServer.h"

#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

#include "tools/refserver/HeadGate.h"
#include "tools/refserver/SocketStream.h"

namespace qm::refserver {

namespace {

thread_local RawServer::Exchange* current_exchange = nullptr;

// The library's accepting thread runs each new connection's task at once: the
// task only passes the connection to the head gate.
class InlineQueue : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

// These pseudo-headers are added by cpp-httplib itself; they were not sent.
bool IsAddedByLibrary(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
         name == "LOCAL_PORT";
}

size_t AddCapped(size_t a, size_t b) { return a > SIZE_MAX - b ? SIZE_MAX : a + b; }

// The bytes a body of at most `limit` bytes may take on the wire: chunked
// transfer coding adds a size line to every chunk, less than an eighth of the
// data for chunks of 64 bytes or more. The library checks the length of the
// request line and of each header line only once it has read the whole line,
// and counts neither the bytes of a chunked body nor those of a body without
// Content-Length, so the stream itself bounds them.
size_t WireBudget(size_t limit) { return AddCapped(limit, limit / 8 + RawServer::kMaxHeadBytes); }

// Keeps the headers as received, then hides from the library what would make
// it transform the body: a multipart content type (it would parse the parts)
// and a content coding (it would inflate gzip, deflate or brotli data without
// any bound). Request::body then holds the bytes as sent.
void KeepRawRequest(httplib::Request& req, RawServer::Exchange& exchange) {
  for (const auto& [name, value] : req.headers)
    if (!IsAddedByLibrary(name)) exchange.headers.emplace(name, value);
  if (req.is_multipart_form_data()) req.headers.erase("Content-Type");
  req.headers.erase("Content-Encoding");
}

bool AllDigits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// True when the headers leave the body's length open to more than one reading:
// two lengths, a length and a transfer coding, a length that is not a number, a
// transfer coding other than chunked. Such a request is refused unread.
bool HasAmbiguousFraming(const httplib::Headers& headers) {
  const size_t lengths = headers.count("Content-Length");
  const size_t codings = headers.count("Transfer-Encoding");
  if (lengths > 1 || codings > 1 || (lengths == 1 && codings == 1)) return true;
  if (lengths == 1) return !AllDigits(headers.find("Content-Length")->second);
  return codings == 1 &&
         strcasecmp(headers.find("Transfer-Encoding")->second.c_str(), "chunked") != 0;
}

}  // namespace

RawServer::RawServer(Limits limits)
    : limits_(limits),
      body_limit_([this](const httplib::Request&) { return payload_max_length_; }),
      workers_(limits.workers) {
  new_task_queue = [] { return new InlineQueue; };
  set_pre_routing_handler([](const httplib::Request&, httplib::Response& res) {
    if (!HasAmbiguousFraming(Current().headers)) return HandlerResponse::Unhandled;
    res.status = 400;
    res.set_content("Bad Request: ambiguous body length\n", "text/plain");
    return HandlerResponse::Handled;
  });
  gate_ = std::make_unique<HeadGate>(
      limits_.head_timeout, kMaxHeadBytes,
      [this](int fd, std::string received, HeadGate::Clock::time_point deadline) {
        workers_.enqueue([this, fd, received = std::move(received), deadline]() mutable {
          Serve(fd, std::move(received), deadline);
        });
      });
}

RawServer::~RawServer() {
  gate_.reset();
  workers_.shutdown();
}

RawServer::Exchange& RawServer::Current() {
  if (current_exchange == nullptr) throw std::logic_error("no request on this thread");
  return *current_exchange;
}

bool RawServer::process_and_close_socket(socket_t sock) {
  gate_->Admit(sock);
  return true;
}

void RawServer::Serve(int fd, std::string received,
                      std::chrono::steady_clock::time_point deadline) {
  if (limits_.max_body_rate > 0) {
    // The kernel's buffers would otherwise take in megabytes at once.
    const int receive_buffer = 16 * 1024;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  }
  Exchange exchange;
  current_exchange = &exchange;
  SocketStream stream(fd, std::move(received), deadline, limits_, exchange);
  bool connection_closed = false;
  process_request(stream, /*close_connection=*/true, connection_closed, [&](httplib::Request& req) {
    KeepRawRequest(req, exchange);
    stream.StartBody(WireBudget(body_limit_(req)));
  });
  current_exchange = nullptr;
  shutdown(fd, SHUT_RDWR);
  close(fd);
}

}  // namespace qm::refserver
