#include "app/catalogue/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

#include "app/catalogue/ResponseTimeLimit.h"
#include "platform/MessagePump.h"

namespace qm::catalogue {

namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; ICS)";
constexpr char kAcceptHeader[] = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";

constexpr long kMaxRedirections = 5;
// How long one wait for network activity lasts before the pump runs again.
constexpr int kPollMilliseconds = 10;

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
  void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Multi = std::unique_ptr<CURLM, MultiDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared with the callbacks of one exchange.
struct Exchange {
  const HttpRequest* request = nullptr;
  HttpReply* reply = nullptr;
  curl_off_t reported_sent = -1;  // the upload progress last reported
};

// libcurl's callbacks are called from C: nothing may be thrown through them.
size_t OnReplyData(char* data, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  const size_t n = size * count;
  if (n > ex->request->max_reply_bytes - ex->reply->body.size()) return CURL_WRITEFUNC_ERROR;
  try {
    ex->reply->body.append(data, n);
  } catch (...) {
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

size_t OnBodyRead(char* out, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  try {
    return ex->request->body->Read(out, size * count);
  } catch (...) {
    return CURL_READFUNC_ABORT;
  }
}

// libcurl's transfer progress; only the upload's growth is passed on. Non-zero aborts.
int OnTransferProgress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
  auto* ex = static_cast<Exchange*>(user);
  if (ultotal <= 0 || ulnow <= ex->reported_sent) return 0;
  ex->reported_sent = ulnow;
  try {
    ex->request->on_upload_progress(static_cast<uint64_t>(ulnow), static_cast<uint64_t>(ultotal));
    return 0;
  } catch (...) {
    return 1;
  }
}

int OnBodySeek(void* user, curl_off_t offset, int origin) {
  auto* ex = static_cast<Exchange*>(user);
  if (offset != 0 || origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
  try {
    ex->request->body->Rewind();
    return CURL_SEEKFUNC_OK;
  } catch (...) {
    return CURL_SEEKFUNC_FAIL;
  }
}

// Appends to the list it owns; curl_slist_append gives nothing when it fails, and the
// list so far must then not be lost.
void Append(Slist& list, const std::string& header) {
  if (curl_slist* longer = curl_slist_append(list.get(), header.c_str())) {
    (void)list.release();
    list.reset(longer);
  }
}

Slist BuildHeaders(const HttpRequest& request) {
  Slist list;
  Append(list, kAcceptHeader);
  if (request.body != nullptr) Append(list, "Content-Type: " + request.content_type);
  for (const std::string& header : request.headers) Append(list, header);
  return list;
}

void ConfigureProxy(CURL* h, const std::optional<ProxyConfig>& proxy) {
  // An empty proxy also keeps curl from taking one from the environment.
  if (!proxy) {
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    return;
  }
  curl_easy_setopt(h, CURLOPT_PROXY, (proxy->host + ":" + proxy->port).c_str());
  // Only the settings decide: a "no_proxy" variable of the environment must not
  // send the request around the configured proxy.
  curl_easy_setopt(h, CURLOPT_NOPROXY, "");
  if (proxy->authenticate) {
    curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxy->login.c_str());
    curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, proxy->password.c_str());
    curl_easy_setopt(h, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
  }
}

// The URL with the bytes that cannot stand in a request line (blanks, controls, and
// "#", which would cut the URL short) percent-encoded; libcurl refuses a URL with a
// space, and an identifier that holds one must still reach the server.
std::string SendableUrl(const std::string& url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char byte : url) {
    const auto c = static_cast<unsigned char>(byte);
    if (c <= 0x20 || c == 0x7F || c == '#') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += byte;
    }
  }
  return out;
}

void Configure(CURL* h, const HttpRequest& request, curl_slist* headers, Exchange& ex) {
  curl_easy_setopt(h, CURLOPT_URL, SendableUrl(request.url).c_str());
  curl_easy_setopt(h, CURLOPT_DEFAULT_PROTOCOL, "http");
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirections);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
  // Less than one byte a second, either way, for the whole limit: the request fails.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.delai_reponse.count()));
  // A reply that announces more than the bound is refused before its body comes.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_reply_bytes));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnReplyData);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &ex);
  if (request.body != nullptr) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body->Length()));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, OnBodyRead);
    curl_easy_setopt(h, CURLOPT_READDATA, &ex);
    curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, OnBodySeek);
    curl_easy_setopt(h, CURLOPT_SEEKDATA, &ex);
    if (request.on_upload_progress) {
      curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnTransferProgress);
      curl_easy_setopt(h, CURLOPT_XFERINFODATA, &ex);
      curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
  }
  ConfigureProxy(h, request.proxy);
}

enum class DriveEnd { kDone, kCancelled, kStopped };

// Runs the transfer to its end, pumping the host's messages while it waits; the cancel
// signal or the request's stop check, seen after each wait, ends it where it stands.
DriveEnd Drive(CURLM* multi, CURL* easy, const HttpRequest& request, const CancelSignal& cancel,
               CURLcode& result) {
  using Clock = std::chrono::steady_clock;
  curl_multi_add_handle(multi, easy);
  auto last_pump = Clock::now();
  for (;;) {
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE) {
        result = msg->data.result;
        curl_multi_remove_handle(multi, easy);
        return DriveEnd::kDone;
      }
    }
    if (Clock::now() - last_pump >= std::chrono::milliseconds(kPollMilliseconds)) {
      platform::PumpMessages();
      last_pump = Clock::now();
    }
    if (cancel.IsCancelled() || (request.stop && request.stop())) {
      curl_multi_remove_handle(multi, easy);
      return cancel.IsCancelled() ? DriveEnd::kCancelled : DriveEnd::kStopped;
    }
    curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
  }
}

bool IsAnswer(const HttpRequest& request, long status, const std::string& body) {
  return status < 400 || status == 401 || status == 407 ||
         (status == 404 && request.not_found_is_answer) ||
         (request.error_is_answer != nullptr && request.error_is_answer(status, body));
}

bool NeverConnected(CURL* easy) {
  curl_off_t connected_after = 0;
  return curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected_after) == CURLE_OK &&
         connected_after == 0;
}

HttpFailure FailureOf(CURL* easy, CURLcode result) {
  switch (result) {
    case CURLE_OK:
      return HttpFailure::kErrorStatus;
    case CURLE_COULDNT_RESOLVE_HOST:
      return HttpFailure::kHostNotFound;
    case CURLE_COULDNT_CONNECT:
      return HttpFailure::kRefused;
    case CURLE_OPERATION_TIMEDOUT:
      return NeverConnected(easy) ? HttpFailure::kConnectTimeout : HttpFailure::kNoReply;
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
      return HttpFailure::kReplyTooLarge;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpFailure::kBadAddress;
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_READ_ERROR:
      return HttpFailure::kAborted;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return HttpFailure::kNoReply;
    default:
      return HttpFailure::kOther;
  }
}

// The name did not resolve, the host refused, or the connect time limit ran out before
// the connection was made (a host that drops connection attempts without a word).
bool IsUnreachable(HttpFailure failure) {
  return failure == HttpFailure::kHostNotFound || failure == HttpFailure::kRefused ||
         failure == HttpFailure::kConnectTimeout;
}

}  // namespace

HttpReply PerformRequest(const HttpRequest& request, const CancelSignal& cancel) {
  InitCurlOnce();
  HttpReply reply;
  Exchange ex{&request, &reply};
  Easy easy(curl_easy_init());
  Multi multi(curl_multi_init());
  if (!easy || !multi) return reply;
  const Slist headers = BuildHeaders(request);
  Configure(easy.get(), request, headers.get(), ex);
  CURLcode result = CURLE_OK;
  const DriveEnd end = Drive(multi.get(), easy.get(), request, cancel, result);
  if (end != DriveEnd::kDone) {
    reply.outcome = end == DriveEnd::kCancelled ? HttpOutcome::kCancelled : HttpOutcome::kFailed;
    reply.failure = end == DriveEnd::kStopped ? HttpFailure::kAborted : HttpFailure::kNone;
    reply.body.clear();
    return reply;
  }
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &reply.status);
  if (result == CURLE_OK && IsAnswer(request, reply.status, reply.body)) {
    reply.outcome = HttpOutcome::kAnswered;
  } else {
    reply.failure = FailureOf(easy.get(), result);
    reply.unreachable = IsUnreachable(reply.failure);
    reply.body.clear();
  }
  return reply;
}

HttpReply GetOnce(const std::string& url, const std::filesystem::path& config_ini,
                  size_t max_reply_bytes, const CancelSignal& cancel) {
  HttpRequest request;
  request.url = url;
  request.proxy = ProxyForUrl(config_ini, url);
  request.connect_timeout = LireDelaiConnexion(config_ini);
  request.max_reply_bytes = max_reply_bytes;
  request.delai_reponse = DelaiReponse(config_ini);
  return PerformRequest(request, cancel);
}

}  // namespace qm::catalogue
