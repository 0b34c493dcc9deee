/*
 * Wraps libcurl for the GET and POST helpers and uses plain loopback sockets for byte-level tests.
 * Perform forces HTTP/1.0, sets a whole-transfer timeout, and collects the body into an HttpReply.
 * It fills in the status and content type only when the transfer completes. RawExchange,
 * SendUntilRefused and RawConnection share ConnectLoopback, which throws when the connection is
 * refused. RawExchange sends a whole request and reads until the server closes. SendUntilRefused
 * floods the server until it stops taking bytes. RawConnection sends at the test's own pace and
 * watches for the server's close.
 */
#include "tools/refserver/tests/HttpTestClient.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace qm::refserver::test {

namespace {

// libcurl write callback: appends each chunk to the std::string passed as WRITEDATA. Returning the
// full size tells curl every byte was taken; a smaller value would abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* sink) {
  static_cast<std::string*>(sink)->append(data, size * count);
  return size * count;
}

// A null body makes a GET. A body makes a POST whose only added header is the given Content-Type.
// The body pointer stays valid for the whole perform because it refers to the caller's string.
HttpReply Perform(const std::string& url, const std::string* content_type, const std::string* body,
                  std::chrono::seconds timeout) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  HttpReply reply;
  curl_slist* headers = nullptr;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply.body);
  // The timeout covers the whole transfer, so HttpGet with one second gives up on a stalled
  // request and reports it as not answered.
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(timeout.count()));
  if (body) {
    const std::string header = "Content-Type: " + *content_type;
    headers = curl_slist_append(headers, header.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
    // The explicit size below makes curl send the body as counted bytes rather than stopping at
    // the first NUL, which the binary log test relies on.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body->data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(body->size()));
  }
  // On any failure (timeout, connection closed without a reply) answered stays false and status
  // stays 0.
  if (curl_easy_perform(curl.get()) == CURLE_OK) {
    reply.answered = true;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply.status);
    const char* type = nullptr;
    curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &type);
    if (type) reply.content_type = type;
  }
  // The header list is freed only after perform, because curl reads it during the transfer;
  // freeing a null list does nothing.
  curl_slist_free_all(headers);
  return reply;
}

int ConnectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    throw std::runtime_error("cannot connect");
  }
  return fd;
}

}  // namespace

HttpReply HttpGet(const std::string& url, std::chrono::seconds timeout) {
  return Perform(url, nullptr, nullptr, timeout);
}

HttpReply HttpPost(const std::string& url, const std::string& content_type,
                   const std::string& body) {
  // Uploads get a fixed 60-second limit, unlike HttpGet's adjustable one.
  return Perform(url, &content_type, &body, std::chrono::seconds(60));
}

HttpReply HttpPostForm(const std::string& url, const std::string& urlencoded_body) {
  return HttpPost(url, "application/x-www-form-urlencoded", urlencoded_body);
}

std::string RawExchange(int port, const std::string& request) {
  const int fd = ConnectLoopback(port);
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  // Half-closing tells the server no more bytes follow, so a request announcing a longer body than
  // was sent still reaches its end.
  shutdown(fd, SHUT_WR);  // the request ends here, whatever it announced
  std::string reply;
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  // Reads until the server closes or errors, or until 30 seconds pass with no data.
  while (poll(&p, 1, 30000) > 0) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return reply;
}

// Repeats `filler` after `start`. The count is what the kernel accepted, not what the server read.
// One send may take a whole filler, so the total can pass max_bytes by less than one filler.
size_t SendUntilRefused(int port, const std::string& start, const std::string& filler,
                        size_t max_bytes) {
  const int fd = ConnectLoopback(port);
  const timeval limit{10, 0};  // a server that stops reading without closing
  // Without this send timeout, a server that stops reading but keeps the connection open would
  // block send forever; after 10 seconds send fails and the loop ends.
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  size_t sent = 0;
  for (std::string_view rest = start; sent < max_bytes;) {
    if (rest.empty()) rest = filler;
    const ssize_t n = send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
    rest.remove_prefix(static_cast<size_t>(n));
  }
  close(fd);
  return sent;
}

RawConnection::RawConnection(int port) : fd_(ConnectLoopback(port)) {}

RawConnection::~RawConnection() { close(fd_); }

// Loops over partial sends. MSG_NOSIGNAL turns a peer that has closed into a false return instead
// of SIGPIPE.
bool RawConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Polls for the time left. A recv of 0 (orderly close) or an error (reset) means closed; data is
// read and dropped before polling again. A poll timeout means still open.
bool RawConnection::ClosedByServer(std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    // The remaining wait is clamped at 0, so a deadline already past polls once without blocking.
    if (poll(&p, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) <= 0) return false;
    char buffer[4096];
    if (recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) return true;
  }
}

}  // namespace qm::refserver::test
