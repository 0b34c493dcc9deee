/*
 * Fetches a release's front cover through a logged request whose body is capped at kMaxCoverBytes
 * and which uses no request spacing. It returns the body only for a 200 answer; an unreachable
 * host or any other status gives nothing.
 */
#include "app/musicbrainz/CoverArt.h"

#include "app/musicbrainz/LoggedRequest.h"

namespace qm::musicbrainz {

std::optional<std::string> TelechargerJaquette(catalogue::Transport& transport,
                                               const std::string& base, const std::string& mbid,
                                               const std::string& user_agent) {
  const std::string url = base + "/release/" + mbid + "/front-500";
  std::optional<catalogue::ServiceReply> reply =
      DemanderAuService(transport, base, {url, {user_agent}, nullptr, catalogue::kMaxCoverBytes});
  if (!reply || reply->status != 200) return std::nullopt;
  return std::move(reply->body);
}

}  // namespace qm::musicbrainz
