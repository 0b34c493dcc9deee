#include "app/musicbrainz/CoverArt.h"

#include "app/cddb/CddbLookup.h"
#include "common/TextCodec.h"

namespace qm::musicbrainz {

std::optional<std::string> TelechargerJaquette(catalogue::Transport& transport,
                                               const std::string& base, const std::string& mbid,
                                               const std::string& user_agent) {
  catalogue::Journal& log = transport.Log();
  const std::string url = base + "/release/" + mbid + "/front-500";
  log.ajouter_log(u"Requete : " + text::DecodeUtf8(url));
  std::optional<catalogue::ServiceReply> reply =
      transport.requete_service({url, {user_agent}, nullptr, kMaxCoverBytes});
  if (!reply) {
    log.ajouter_log(cddb::kUnreachableMessage + text::DecodeUtf8(base));
    return std::nullopt;
  }
  log.ajouter_log(u"Retour : HTTP " + text::DecodeUsAscii(std::to_string(reply->status)) + u", " +
                  text::DecodeUsAscii(std::to_string(reply->body.size())) + u" octets");
  if (reply->status != 200) return std::nullopt;
  return std::move(reply->body);
}

}  // namespace qm::musicbrainz
