// The blocking requests of the program. A GET is never given up: a failed attempt
// is shown in the window caption and the log, leaves the marker file
// "requete_en_cours.txt" naming the request in the program folder, pauses (59.75 s,
// or QM_RETRY_PAUSE_MS, with the message pump running) and tries again until the
// server answers. Only the cancel signal ends the wait, with RequestCancelled. The one
// exception is requete_url_si_joignable, for optional servers that may be gone for
// good: a host that cannot be reached at all (its name does not resolve, it refuses the
// connection or does not accept it within "delai_connexion") ends it at once. An upload
// (a POST) is retried by the same rule while the server cannot be reached or answers
// 5xx; the caller's stop check ends its pause. Every attempt has the time limit of
// delai_reponse.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/catalogue/HttpClient.h"
#include "app/catalogue/RequestSpacing.h"
#include "app/catalogue/WindowPorts.h"

namespace qm::catalogue {

// Raised by a request that the cancel signal ended; the handler that made the
// request ends without showing anything.
class RequestCancelled : public std::runtime_error {
 public:
  RequestCancelled() : std::runtime_error("request cancelled") {}
};

inline constexpr char16_t kWaitingMessage[] =
    u"Impossible de dialoguer avec le serveur, pause de 60secondes";
inline constexpr char kMarkerFileName[] = "requete_en_cours.txt";

// A GET of an outside web service (see requete_service).
struct ServiceRequest {
  std::string url;
  std::vector<std::string> headers;  // "Name: value" lines sent with it
  RequestSpacing* spacing = nullptr;  // the service's request spacing, if it has one
  size_t max_reply_bytes = size_t{4} << 20;
};

struct ServiceReply {
  long status = 0;   // 404 when the service knows nothing of what was asked
  std::string body;  // the bytes as they came
};

class Transport {
 public:
  // The marker file goes into `program_folder`; the settings are read from
  // `config_ini`, by default the program folder's config.ini. `banner`, when given,
  // shows each wait before a new attempt.
  Transport(std::filesystem::path program_folder, Journal& journal, WindowCaption& caption,
            const CancelSignal& cancel, std::filesystem::path config_ini = {},
            RetryBanner* banner = nullptr);

  // A catalogue GET: `url` (already holding a query) with "&rand=" and a random
  // number appended; the reply read as Windows-1252.
  std::u16string requete_serveur(const std::string& url);

  // Any GET of `url` as given; the reply read as UTF-8. An error reply that
  // `error_is_answer` accepts is returned like any answer.
  std::u16string requete_url(const std::string& url, ErrorReplyRule error_is_answer = nullptr);

  // requete_url, except that an attempt whose host cannot be reached at all (its name
  // does not resolve, the connection is refused or not accepted in time) ends the
  // request with nothing, without pause, caption or log line. Every other failure is
  // retried as above.
  std::optional<std::u16string> requete_url_si_joignable(const std::string& url,
                                                         ErrorReplyRule error_is_answer = nullptr);

  // A GET of an outside service, ended like requete_url_si_joignable when its host
  // cannot be reached; a 404 is an answer as well. Each attempt waits for its turn in
  // the request's spacing.
  std::optional<ServiceReply> requete_service(const ServiceRequest& request);

  // A POST retried as above while it gets no reply or a 5xx one (unless this side ended
  // the exchange: a body it could not read); any other reply is
  // returned (a refusal, 4xx, comes back as kFailed with its status). When `stop`
  // holds during a pause, the last failed attempt's reply is returned. The cancel
  // signal ends it with kCancelled, during an attempt or a pause, without exception.
  HttpReply requete_envoi(const std::string& url, HttpRequest request,
                          const std::function<bool()>& stop);

  const std::filesystem::path& ConfigIni() const { return config_ini_; }
  std::filesystem::path MarkerFile() const { return program_folder_ / kMarkerFileName; }
  const CancelSignal& Cancel() const { return cancel_; }
  Journal& Log() const { return journal_; }

 private:
  enum class OnUnreachable { kRetry, kGiveUp };

  std::optional<HttpReply> GetUntilAnswered(const std::string& url, HttpRequest request,
                                            OnUnreachable on_unreachable,
                                            RequestSpacing* spacing = nullptr);
  class BannerKeeper;

  void ReportFailure(const std::string& url, bool first_failure);
  void RemoveMarker();
  // The pause, its countdown in the banner with `raison`. False when `stop` ended it;
  // throws RequestCancelled on the cancel signal.
  bool PauseBeforeRetry(BannerKeeper& banner, const std::u16string& raison,
                        const std::function<bool()>& stop = {}) const;

  std::filesystem::path program_folder_;
  std::filesystem::path config_ini_;
  Journal& journal_;
  WindowCaption& caption_;
  const CancelSignal& cancel_;
  RetryBanner* banner_;
};

}  // namespace qm::catalogue
