// The front cover of a MusicBrainz release from the Cover Art Archive:
// "<base>/release/<mbid>/front-500", redirections followed. A release without a front
// cover (404) is no fault: nothing is returned and nothing but the answer is logged.
#pragma once

#include <optional>
#include <string>

#include "app/catalogue/CoverLimit.h"
#include "app/catalogue/Transport.h"

namespace qm::musicbrainz {

// The picture's bytes as the archive sent them (not yet checked to be a picture).
std::optional<std::string> TelechargerJaquette(catalogue::Transport& transport,
                                               const std::string& base, const std::string& mbid,
                                               const std::string& user_agent);

}  // namespace qm::musicbrainz
