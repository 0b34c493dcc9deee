/*
 * Turns an HTTP failure into French text for the operator: the server part of the URL, a reason
 * chosen by the kind of failure, the message of a request given up, and the banner's line. The
 * pause countdown rounds up to whole seconds.
 */
#include "app/catalogue/RetryNotice.h"

#include "common/TextCodec.h"

namespace qm::catalogue {
namespace {

std::u16string Decimal(long n) { return text::DecodeUsAscii(std::to_string(n)); }

std::u16string StatusReason(long status, const std::u16string& server) {
  // A status of 500 or more blames the server; any other error status points to a wrong address in
  // config.ini.
  if (status >= 500) {
    return u"le serveur " + server + u" répond par une erreur (HTTP " + Decimal(status) +
           u") : il est en difficulté";
  }
  return server + u" répond « HTTP " + Decimal(status) +
         u" » : ce n'est pas la réponse attendue, l'adresse du serveur est peut-être fausse "
         u"(config.ini)";
}

}  // namespace

std::string ServerOf(const std::string& url) {
  const size_t scheme = url.find("://");
  const size_t from = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t to = url.find_first_of("/?#", from);
  std::string server = url.substr(from, to == std::string::npos ? std::string::npos : to - from);
  const size_t user = server.rfind('@');
  return user == std::string::npos ? server : server.substr(user + 1);
}

std::u16string RaisonEchec(const HttpReply& reply, const std::string& url) {
  // Bytes that are not UTF-8 stand as U+FFFD; the text is for reading only.
  const std::u16string server = text::DecodeUtf8(ServerOf(url));
  switch (reply.failure) {
    case HttpFailure::kHostNotFound:
      return u"aucune machine ne porte le nom de " + server +
             u" : vérifiez l'adresse du serveur (config.ini) et le réseau";
    case HttpFailure::kRefused:
      return u"connexion refusée par " + server +
             u" : le serveur n'y est pas démarré, ou l'adresse est fausse (config.ini)";
    case HttpFailure::kConnectTimeout:
      return server + u" n'accepte pas la connexion : machine éteinte, réseau ou pare-feu";
    case HttpFailure::kNoReply:
      return u"la connexion avec " + server + u" a été coupée ou ne donne plus de réponse";
    case HttpFailure::kErrorStatus:
      return StatusReason(reply.status, server);
    case HttpFailure::kReplyTooLarge:
      return u"la réponse de " + server + u" est bien plus longue que prévu : ce n'est pas "
             u"la réponse attendue";
    case HttpFailure::kBadAddress:
      return u"l'adresse " + text::DecodeUtf8(url) +
             u" ne peut pas être demandée : seules les adresses http:// et https:// le peuvent "
             u"(config.ini)";
    // Failures with no message of their own fall through to the generic text.
    case HttpFailure::kNone:
    case HttpFailure::kAborted:
    case HttpFailure::kOther:
      break;
  }
  return u"l'échange avec " + server + u" a échoué";
}

// Transport gives up at once on these two failures, with no pause and no retry.
bool FailsAtEveryAttempt(HttpFailure failure) {
  return failure == HttpFailure::kReplyTooLarge || failure == HttpFailure::kBadAddress;
}

std::string TexteRequeteRefusee(const HttpReply& reply, const std::string& url) {
  return text::EncodeUtf8(u"Requête abandonnée sans nouvel essai : " + RaisonEchec(reply, url) +
                          u".\r\nAdresse demandée : " + text::DecodeUtf8(url));
}

std::u16string TexteBandeauAttente(const RetryWait& wait) {
  // Zero seconds left reads as the attempt under way; Transport shows 0 once the pause has ended.
  const std::u16string suite =
      wait.secondes_restantes > 0
          ? u"Nouvel essai dans " + Decimal(wait.secondes_restantes) + u" s."
          : u"Nouvel essai en cours…";
  return u"Impossible de dialoguer avec le serveur : " + wait.raison + u". " + suite;
}

int PauseCountdown::SecondsLeft(Clock::time_point now) const {
  // Left is zero once the pause is over, so this gives 0 then; 0.2 s left gives 1.
  const auto left = std::chrono::ceil<std::chrono::seconds>(Left(now));
  return static_cast<int>(left.count());
}

}  // namespace qm::catalogue
