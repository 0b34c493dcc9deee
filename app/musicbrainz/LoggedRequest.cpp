/*
 * Wraps the transport's service request in log lines: the URL before sending, then either the
 * answer's status and body size, or the unreachable-source line built from base. The reply itself
 * is passed back unchanged.
 */
#include "app/musicbrainz/LoggedRequest.h"

#include "app/cddb/CddbLookup.h"
#include "common/TextCodec.h"

namespace qm::musicbrainz {

std::optional<catalogue::ServiceReply> DemanderAuService(catalogue::Transport& transport,
                                                         const std::string& base,
                                                         const catalogue::ServiceRequest& request) {
  catalogue::Journal& log = transport.Log();
  log.ajouter_log(u"Requete : " + text::DecodeUtf8(request.url));
  std::optional<catalogue::ServiceReply> reply = transport.requete_service(request);
  if (!reply) {
    // Only a missing reply counts as unreachable; error statuses are logged as answers and left to
    // the caller.
    log.ajouter_log(cddb::LigneSourceIgnoree(transport, base));
    return std::nullopt;
  }
  log.ajouter_log(u"Retour : HTTP " + text::DecodeUsAscii(std::to_string(reply->status)) + u", " +
                  text::DecodeUsAscii(std::to_string(reply->body.size())) + u" octets");
  return reply;
}

}  // namespace qm::musicbrainz
