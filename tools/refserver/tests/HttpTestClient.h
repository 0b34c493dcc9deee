// A small blocking HTTP/1.0 client over libcurl, for the server's own tests.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace qm::refserver::test {

struct HttpReply {
  bool answered = false;  // false when the connection ended without a reply
  long status = 0;
  std::string content_type;
  std::string body;
};

// Gives up after timeout (a reply that is not answered).
HttpReply HttpGet(const std::string& url, std::chrono::seconds timeout = std::chrono::seconds(60));
HttpReply HttpPost(const std::string& url, const std::string& content_type,
                   const std::string& body);
HttpReply HttpPostForm(const std::string& url, const std::string& urlencoded_body);

// Sends raw bytes to 127.0.0.1:port, closes the sending side, and returns
// everything the server answers until it closes the connection.
std::string RawExchange(int port, const std::string& request);

// Sends `start`, then `filler` over and over until the server stops taking
// bytes or max_bytes are sent; returns the number of bytes sent.
size_t SendUntilRefused(int port, const std::string& start, const std::string& filler,
                        size_t max_bytes);

// A raw connection to 127.0.0.1:port, for tests that send at their own pace.
class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // False when the bytes could not all be sent.
  bool Send(std::string_view bytes);
  // Waits up to `wait` for the server to close the connection (reading and
  // discarding any reply meanwhile); true once it has closed or reset it.
  bool ClosedByServer(std::chrono::milliseconds wait);

 private:
  int fd_;
};

}  // namespace qm::refserver::test
