// The front cover of the MusicBrainz release that named the disc, taken by the window
// as the send's cover file and shown, unless the operator has dropped a picture for
// this disc meanwhile. What is not a picture the window can decode is refused, and a
// cover file that cannot be written is logged: either way the scan goes on without it.
#pragma once

#include <string>

#include "app/catalogue/Transport.h"
#include "app/workflow/WorkflowContext.h"

namespace qm::workflow {

inline constexpr char16_t kCoverRefusedMessage[] =
    u"Jaquette de MusicBrainz refusée : ce n'est pas une image lisible";

void RecupererJaquetteMusicBrainz(const WorkflowContext& ctx, catalogue::Transport& transport,
                                  const std::string& pochettes, const std::string& mbid,
                                  const std::string& user_agent);

}  // namespace qm::workflow
