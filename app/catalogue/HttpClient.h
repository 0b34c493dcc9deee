// One HTTP exchange through libcurl, as every request of the program makes it:
// HTTP/1.0, the fixed User-Agent and Accept headers, redirections followed up to 5,
// an optional proxy with user name and password, URLs without a scheme taken as
// "http://". The easy handle is driven through the multi interface so that the host's
// message pump (qm::platform::PumpMessages) keeps running while the request waits.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/catalogue/ConnectTimeout.h"
#include "app/catalogue/ProxySettings.h"

namespace qm::catalogue {

// Lets the application end a request that waits: for good when it shuts down
// (Cancel), or for the activity under way when the operator presses stop (Stop, until
// Rearm clears it for the next activity). May be set from any thread or a signal handler.
class CancelSignal {
 public:
  void Cancel() { cancelled_.store(true); }
  void Stop() { stopped_.store(true); }
  void Rearm() { stopped_.store(false); }
  bool IsCancelled() const { return cancelled_.load() || stopped_.load(); }
  // The operator's stop, and not the shutdown, ended the wait.
  bool IsStoppedOnly() const { return stopped_.load() && !cancelled_.load(); }

 private:
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> stopped_{false};
};

// A request body that the client reads from its start, possibly more than once (a
// proxy's authentication challenge makes it send the body again).
class RequestBody {
 public:
  virtual ~RequestBody() = default;
  virtual uint64_t Length() const = 0;
  virtual void Rewind() = 0;
  // Copies the next bytes into `out`; 0 at the end. Throws on a read error.
  virtual size_t Read(char* out, size_t capacity) = 0;
};

// Reads a reply with an error status as an answer all the same: a service that sends
// its own protocol's refusals with an error status.
using ErrorReplyRule = bool (*)(long status, std::string_view body);

// Seconds an exchange may stand still before it fails (setting delai_reponse).
inline constexpr int kDelaiReponseParDefaut = 30;

struct HttpRequest {
  std::string url;
  std::optional<ProxyConfig> proxy;  // nothing: a direct connection
  RequestBody* body = nullptr;       // set: a POST of this body, else a GET
  std::string content_type;          // of the POST body
  // Extra header lines ("Name: value"); a User-Agent line replaces the fixed one.
  std::vector<std::string> headers;
  // 404 counts as an answer (an outside service saying it knows nothing).
  bool not_found_is_answer = false;
  // Set: an error status whose body it accepts counts as an answer.
  ErrorReplyRule error_is_answer = nullptr;
  // The longest wait for the server (or the proxy) to accept the connection.
  std::chrono::milliseconds connect_timeout = kDefaultConnectTimeout;
  // A reply body longer than this fails the request.
  size_t max_reply_bytes = size_t{32} << 20;
  // An exchange in which nothing moves for this long (a server that accepts the
  // connection and never answers) fails the request.
  std::chrono::seconds delai_reponse{kDelaiReponseParDefaut};
  // Called while the request body goes out, with the bytes handed to the network so far
  // and the body's length, each time the first number grows.
  std::function<void(uint64_t sent, uint64_t total)> on_upload_progress;
  // Asked while the exchange runs, between two waits for the network of at most 10 ms:
  // true ends it at once, whatever the server does, as failed with kAborted.
  std::function<bool()> stop;
};

enum class HttpOutcome {
  kAnswered,   // a reply below 400, or 401 or 407 (or 404 when so asked)
  kFailed,     // no connection, a broken exchange, another status of 400 or more
  kCancelled,  // the cancel signal was set while the request waited
};

// Why an exchange failed, in the terms the operator can act on.
enum class HttpFailure {
  kNone,            // answered
  kHostNotFound,    // the host name did not resolve
  kRefused,         // nothing listens there: the connection was refused
  kConnectTimeout,  // the host did not accept the connection in time
  kNoReply,         // the connection broke or stood still before the reply was whole
  kErrorStatus,     // a reply with an error status (in `status`)
  kReplyTooLarge,   // a reply longer than the request allows (or announcing so)
  kBadAddress,      // a URL that no attempt can reach: another scheme than http/https, ...
  kAborted,         // the program's own side ended it: a body it could not read, a stop, ...
  kOther,           // anything else libcurl reports (a TLS failure, a bad address, ...)
};

struct HttpReply {
  HttpOutcome outcome = HttpOutcome::kFailed;
  HttpFailure failure = HttpFailure::kNone;
  // A failure before any exchange: the host name did not resolve, or the host
  // refused the connection or did not accept it within the connect time limit.
  bool unreachable = false;
  long status = 0;
  std::string body;
};

HttpReply PerformRequest(const HttpRequest& request, const CancelSignal& cancel);

// One GET of `url` (no retry) through the proxy and with the connect time limit that
// config.ini sets for it, its reply bounded to `max_reply_bytes`.
HttpReply GetOnce(const std::string& url, const std::filesystem::path& config_ini,
                  size_t max_reply_bytes, const CancelSignal& cancel);

}  // namespace qm::catalogue
