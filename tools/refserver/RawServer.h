// A cpp-httplib server that hands its handlers every request exactly as it came:
// the headers as received and the body unparsed, multipart bodies included, so
// that the pages can parse uploads strictly and the request log can keep raw
// bytes. It serves one request per connection (it answers "Connection: close",
// which is what HTTP/1.0 clients expect anyway) and can drop a connection
// without sending a single byte of reply. A connection delivers at most a
// 64 KiB head and then about the body limit of its request, whatever the
// body's framing; a handler must still check the size of a body that came
// without a length.
//
// Slow clients do not hold up the others: connections wait for their head on
// one thread (HeadGate.h) and reach a worker only once it has arrived, the
// head has a deadline as a whole, and a body must keep up a minimum rate
// (SocketStream.h).
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qm::refserver {

class HeadGate;

// The body's first bytes, as many as the handler that read it keeps, and its size.
struct ReadBody {
  std::string start;
  size_t size = 0;
};

class RawServer : public httplib::Server {
 public:
  static constexpr size_t kMaxHeadBytes = 64 * 1024;

  struct Limits {
    std::chrono::milliseconds head_timeout{10000};  // for the whole head, from the connection
    size_t min_body_rate = 16 * 1024;               // bytes per second on average; 0: none
    std::chrono::milliseconds body_grace{5000};     // before the body's rate counts
    // The highest rate at which a body is read, bytes per second; 0: as fast as it comes.
    // A slow reader with a small receive buffer: the client sees its upload go out slowly.
    size_t max_body_rate = 0;
    std::chrono::milliseconds read_wait{5000};      // the longest wait for any incoming bytes
    std::chrono::milliseconds write_wait{5000};     // the longest wait to send reply bytes
    size_t workers = 16;
  };

  // What the server knows about the request it is handling on this thread.
  struct Exchange {
    httplib::Headers headers;  // as received, before any rewriting
    bool drop = false;         // set by a handler: close without replying
    // Set by a handler: send nothing and hold the connection until the client closes it
    // (at most SocketStream::kLongestStall), then close it without replying.
    bool stall = false;
    // Set by a handler that reads the body itself rather than have it held in
    // Request::body.
    std::optional<ReadBody> read_body;
  };

  // The largest body a request may bring; by default the payload limit.
  using BodyLimit = std::function<size_t(const httplib::Request&)>;

  explicit RawServer(Limits limits);
  // Closes the connections still waiting for their head, then lets the
  // requests under way finish.
  ~RawServer() override;

  void set_body_limit(BodyLimit limit) { body_limit_ = std::move(limit); }

  // The exchange of the request being handled on the calling thread. Valid only
  // inside handlers and the logger, which run on the connection's thread.
  static Exchange& Current();

 private:
  bool process_and_close_socket(socket_t sock) override;
  void Serve(int fd, std::string received, std::chrono::steady_clock::time_point deadline);

  const Limits limits_;
  BodyLimit body_limit_;
  httplib::ThreadPool workers_;
  std::unique_ptr<HeadGate> gate_;
};

}  // namespace qm::refserver
