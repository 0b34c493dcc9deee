/*
 * Wraps PerformRequest with what the operator sees and with the retries. Each request reads its
 * proxy and both time limits from config.ini once, then loops. GetUntilAnswered retries a GET
 * until it is answered, or tries it once; requete_envoi retries an upload only while the server
 * seems away. A failure writes a marker file holding the URL, shows the waiting message and pauses
 * with a countdown banner, and an answer removes the marker.
 */
#include "app/catalogue/Transport.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "app/catalogue/ResponseTimeLimit.h"
#include "app/catalogue/RetryNotice.h"
#include "app/catalogue/WireText.h"
#include "common/IntegerText.h"
#include "platform/MessagePump.h"

namespace qm::catalogue {
namespace {

// 59750 ms, so the banner's countdown starts at 60 s.
constexpr int kDefaultPauseMs = 239 * 250;
// The pause runs the host's message pump at this interval, so the window stays
// responsive and can be closed (closing sets the cancel signal) while a server is away.
constexpr int kPauseSliceMs = 20;

// QM_RETRY_PAUSE_MS sets the pause. A negative value gives the default, while 0 means retrying
// with no pause.
int RetryPauseMs() {
  const char* env = std::getenv("QM_RETRY_PAUSE_MS");
  const int32_t ms = env != nullptr ? ParseInt32Or(env, kDefaultPauseMs) : kDefaultPauseMs;
  return ms >= 0 ? ms : kDefaultPauseMs;
}

// A number from 0 to 9999998 that defeats caches, drawn afresh from the clock.
unsigned RandomCacheBuster() {
  std::mt19937 generator(
      static_cast<unsigned>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  return std::uniform_int_distribution<unsigned>(0, 9999998)(generator);
}

// Puts the window caption back however the request ends.
class CaptionKeeper {
 public:
  // Saves the caption on construction, so ReportFailure's waiting message is undone on return or
  // on a throw.
  explicit CaptionKeeper(WindowCaption& caption) : caption_(caption), kept_(caption.Caption()) {}
  ~CaptionKeeper() { caption_.SetCaption(kept_); }
  CaptionKeeper(const CaptionKeeper&) = delete;
  CaptionKeeper& operator=(const CaptionKeeper&) = delete;

 private:
  WindowCaption& caption_;
  std::u16string kept_;
};

}  // namespace

// Shows the waits of one request in the banner, if there is one, and takes the banner
// away however the request ends.
class Transport::BannerKeeper {
 public:
  BannerKeeper(RetryBanner* banner, bool stoppable) : banner_(banner) {
    wait_.arretable = stoppable;
  }
  ~BannerKeeper() {
    if (shown_) banner_->HideRetryWait();
  }
  BannerKeeper(const BannerKeeper&) = delete;
  BannerKeeper& operator=(const BannerKeeper&) = delete;

  void Show(const std::u16string& raison, int secondes_restantes) {
    if (banner_ == nullptr) return;
    // The pause loop calls this every 20 ms. An unchanged reason and count are skipped, so the
    // banner is redrawn about once a second.
    if (shown_ && wait_.raison == raison && wait_.secondes_restantes == secondes_restantes) return;
    wait_.raison = raison;
    wait_.secondes_restantes = secondes_restantes;
    banner_->ShowRetryWait(wait_);
    shown_ = true;
  }

  bool RetryNowAsked() const { return banner_ != nullptr && banner_->ReessaiDemande(); }

 private:
  RetryBanner* banner_;
  RetryWait wait_;
  bool shown_ = false;
};

Transport::Transport(std::filesystem::path program_folder, Journal& journal, WindowCaption& caption,
                     const CancelSignal& cancel, std::filesystem::path config_ini,
                     RetryBanner* banner, bool stop_ends_gets)
    : program_folder_(std::move(program_folder)),
      config_ini_(config_ini.empty() ? program_folder_ / "config.ini" : std::move(config_ini)),
      journal_(journal),
      caption_(caption),
      cancel_(cancel),
      banner_(banner),
      stop_ends_gets_(stop_ends_gets) {}

void Transport::ThrowCancelled() const {
  // When shutdown and stop are both set, shutdown wins and RequestCancelled is thrown.
  if (cancel_.IsStoppedOnly()) throw RequestStopped();
  throw RequestCancelled();
}

std::u16string Transport::requete_serveur(const std::string& url) {
  HttpRequest request;
  // The cache-buster goes only on the request; proxy choice and messages use the URL as given.
  request.url = url + "&rand=" + std::to_string(RandomCacheBuster());
  // value() always has a value here: with kJusquaReponse the loop returns only an answered reply
  // and throws otherwise.
  return flux_vers_chaine(GetUntilAnswered(url, request, Essais::kJusquaReponse).value().body);
}

std::u16string Transport::requete_url(const std::string& url, ErrorReplyRule error_is_answer) {
  HttpRequest request;
  request.url = url;
  request.error_is_answer = error_is_answer;
  return flux_utf8_vers_chaine(
      GetUntilAnswered(url, request, Essais::kJusquaReponse).value().body);
}

std::optional<std::u16string> Transport::requete_url_une_fois(const std::string& url,
                                                              ErrorReplyRule error_is_answer) {
  HttpRequest request;
  request.url = url;
  request.error_is_answer = error_is_answer;
  const std::optional<HttpReply> reply = GetUntilAnswered(url, request, Essais::kUnSeul);
  if (!reply) return std::nullopt;
  return flux_utf8_vers_chaine(reply->body);
}

std::optional<ServiceReply> Transport::requete_service(const ServiceRequest& service) {
  HttpRequest request;
  request.url = service.url;
  request.headers = service.headers;
  // A 404 from the service comes back as an answer with its status, not as a failure.
  request.not_found_is_answer = true;
  request.max_reply_bytes = service.max_reply_bytes;
  std::optional<HttpReply> reply =
      GetUntilAnswered(service.url, request, Essais::kUnSeul, service.spacing);
  if (!reply) return std::nullopt;
  return ServiceReply{reply->status, std::move(reply->body)};
}

std::optional<HttpReply> Transport::GetUntilAnswered(const std::string& url, HttpRequest request,
                                                     Essais essais, RequestSpacing* spacing) {
  const CaptionKeeper caption_keeper(caption_);
  BannerKeeper banner(banner_, stop_ends_gets_);
  // Settings are read once per call, so a change to config.ini takes effect at the next request,
  // not at the next attempt.
  request.proxy = ProxyForUrl(ConfigIni(), url);
  request.connect_timeout = LireDelaiConnexion(ConfigIni());
  request.delai_reponse = DelaiReponse(ConfigIni());
  for (bool first_failure = true;; first_failure = false) {
    // The spacing is counted around every attempt, failed ones included.
    if (spacing != nullptr) spacing->AttendreTour();
    HttpReply reply = PerformRequest(request, cancel_);
    if (spacing != nullptr) spacing->RequeteTerminee();
    if (reply.outcome == HttpOutcome::kCancelled) ThrowCancelled();
    if (reply.outcome == HttpOutcome::kAnswered) {
      RemoveMarker();
      return reply;
    }
    if (essais == Essais::kUnSeul) {
      // A single attempt records why it failed, and whether the host was unreachable, for the
      // caller to read.
      dernier_echec_ = {reply.unreachable, RaisonEchec(reply, url)};
      return std::nullopt;
    }
    // A reply too large, or an address no attempt can reach, is thrown at once, with no marker and
    // no pause.
    if (FailsAtEveryAttempt(reply.failure)) throw RequestRefused(TexteRequeteRefusee(reply, url));
    ReportFailure(url, first_failure);
    PauseBeforeRetry(banner, RaisonEchec(reply, url));
  }
}

HttpReply Transport::requete_envoi(const std::string& url, HttpRequest request,
                                   const std::function<bool()>& stop) {
  const CaptionKeeper caption_keeper(caption_);
  BannerKeeper banner(banner_, /*stoppable=*/static_cast<bool>(stop));
  request.proxy = ProxyForUrl(ConfigIni(), url);
  request.connect_timeout = LireDelaiConnexion(ConfigIni());
  request.delai_reponse = DelaiReponse(ConfigIni());
  for (bool first_failure = true;; first_failure = false) {
    // The previous attempt consumed the body, so it is read again from its start.
    if (request.body != nullptr) request.body->Rewind();
    HttpReply reply = PerformRequest(request, cancel_);
    // A body that could not be read (or whose progress report failed) would fail again.
    const bool server_away = (reply.status == 0 || reply.status >= 500) &&
                             reply.failure != HttpFailure::kAborted &&
                             !FailsAtEveryAttempt(reply.failure);
    // For example, a 503 or a refused connection (status 0) is retried, while a 404 goes back to
    // the caller as it stands. A cancellation is returned, not thrown.
    if (reply.outcome == HttpOutcome::kCancelled || !server_away) {
      if (reply.outcome == HttpOutcome::kAnswered) RemoveMarker();
      return reply;
    }
    ReportFailure(url, first_failure);
    try {
      // A stop during the pause hands back the last failed reply.
      if (!PauseBeforeRetry(banner, RaisonEchec(reply, url), stop)) return reply;
    } catch (const RequestCancelled&) {
      // A cancellation during the pause becomes the reply's outcome instead of an exception.
      reply.outcome = HttpOutcome::kCancelled;
      return reply;
    }
  }
}

void Transport::RemoveMarker() {
  // The error_code overloads keep a failing check or removal from throwing. The journal line is
  // written only when the marker existed.
  std::error_code ignored;
  if (std::filesystem::exists(MarkerFile(), ignored)) {
    std::filesystem::remove(MarkerFile(), ignored);
    journal_.ajouter_log(u"suppresion fichier requete_en_cours ");
  }
}

void Transport::ReportFailure(const std::string& url, bool first_failure) {
  if (first_failure) {
    // The marker is written only at a request's first failure and holds its URL; an answered
    // request removes it.
    std::ofstream marker(MarkerFile(), std::ios::binary | std::ios::trunc);
    marker << url << "\r\n";
    if (!marker.flush()) {
      throw std::runtime_error("Impossible d'écrire le fichier " + MarkerFile().string());
    }
  }
  caption_.SetCaption(kWaitingMessage);
  journal_.ajouter_log(kWaitingMessage);
}

bool Transport::PauseBeforeRetry(BannerKeeper& banner, const std::u16string& raison,
                                 const std::function<bool()>& stop) const {
  // Cancellation throws out of the pause; a stop function that returns true makes the pause return
  // false.
  const auto stopped = [&] {
    if (cancel_.IsCancelled()) ThrowCancelled();
    return stop && stop();
  };
  using Clock = PauseCountdown::Clock;
  const PauseCountdown countdown(std::chrono::milliseconds(RetryPauseMs()), Clock::now());
  // With a pause of 0 the loop never runs, and the next attempt follows at once.
  for (Clock::time_point now = Clock::now(); !countdown.Over(now); now = Clock::now()) {
    banner.Show(raison, countdown.SecondsLeft(now));
    if (stopped()) return false;
    if (banner.RetryNowAsked()) break;
    std::this_thread::sleep_for(
        std::min<Clock::duration>(countdown.Left(now), std::chrono::milliseconds(kPauseSliceMs)));
    platform::PumpMessages();
  }
  // Shows the attempt under way, then checks cancel and stop once more before that attempt starts.
  banner.Show(raison, 0);
  return !stopped();
}

}  // namespace qm::catalogue
