// The blocking requests of the program. A catalogue GET is never given up: a failed
// attempt is shown in the window caption and the log, leaves the marker file
// "requete_en_cours.txt" naming the request in the program folder, pauses (59.75 s,
// or QM_RETRY_PAUSE_MS, with the message pump running) and tries again until the
// server answers. The banner that shows the pause offers "Réessayer maintenant", which
// ends the pause at once. The cancel signal ends the wait, during an attempt or a
// pause: with RequestCancelled when the program shuts down, with RequestStopped when
// the operator stopped the activity. A reply refused for what it is (larger than its
// bound) or an address no attempt can reach (another scheme than http/https) is not
// asked again: the request ends with RequestRefused, which says what was refused.
// The optional servers (the identification sources, the cover services) are asked
// once: any failure ends the request with nothing, its reason kept (DernierEchec) for
// the log. An upload (a POST) is retried by the first rule while the server cannot be
// reached or answers 5xx; the caller's stop check ends its pause. Every attempt has
// the time limit of delai_reponse.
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

// Raised by a request that the operator's stop ended; the handler says the activity
// was stopped and leaves nothing half-done.
class RequestStopped : public RequestCancelled {};

// Raised by a request that is not asked again because every attempt would fail the
// same way; its text says what was refused and where.
class RequestRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why the last request asked once failed.
struct EchecUnique {
  bool injoignable = false;  // its host could not be reached at all
  std::u16string raison;     // in words (RaisonEchec)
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
  // shows each wait before a new attempt; `stop_ends_gets`: the operator's stop (the
  // cancel signal's Stop) ends the waits of the GETs, which the banner then says.
  Transport(std::filesystem::path program_folder, Journal& journal, WindowCaption& caption,
            const CancelSignal& cancel, std::filesystem::path config_ini = {},
            RetryBanner* banner = nullptr, bool stop_ends_gets = false);

  // A catalogue GET: `url` (already holding a query) with "&rand=" and a random
  // number appended; the reply read as Windows-1252.
  std::u16string requete_serveur(const std::string& url);

  // Any GET of `url` as given; the reply read as UTF-8. An error reply that
  // `error_is_answer` accepts is returned like any answer.
  std::u16string requete_url(const std::string& url, ErrorReplyRule error_is_answer = nullptr);

  // requete_url asked once: any failure (its host unreachable, an error status, a
  // broken or stalled exchange, a reply too large) ends the request with nothing,
  // without pause, caption or log line; DernierEchec says why.
  std::optional<std::u16string> requete_url_une_fois(const std::string& url,
                                                     ErrorReplyRule error_is_answer = nullptr);

  // A GET of an outside service, asked once like requete_url_une_fois; a 404 is an
  // answer as well. The attempt waits for its turn in the request's spacing.
  std::optional<ServiceReply> requete_service(const ServiceRequest& request);

  const EchecUnique& DernierEchec() const { return dernier_echec_; }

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
  enum class Essais { kJusquaReponse, kUnSeul };

  std::optional<HttpReply> GetUntilAnswered(const std::string& url, HttpRequest request,
                                            Essais essais, RequestSpacing* spacing = nullptr);
  class BannerKeeper;

  // RequestStopped after the operator's stop, else RequestCancelled.
  [[noreturn]] void ThrowCancelled() const;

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
  bool stop_ends_gets_;
  EchecUnique dernier_echec_;
};

}  // namespace qm::catalogue
