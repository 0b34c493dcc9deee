// A request to an outside service as the log tells it: the request, then its answer's
// status and size, or that the service's host could not be reached.
#pragma once

#include <optional>
#include <string>

#include "app/catalogue/Transport.h"

namespace qm::musicbrainz {

// `base` names the service in the log line of an unreachable host.
std::optional<catalogue::ServiceReply> DemanderAuService(catalogue::Transport& transport,
                                                         const std::string& base,
                                                         const catalogue::ServiceRequest& request);

}  // namespace qm::musicbrainz
