// Step 1, "1> Scanner le CD": clears what the previous disc left, reads the disc's
// identifications, looks it up (freedb mirror, then the gateway, the chooser for
// several matches; when CDDB knows nothing, the MusicBrainz web service and the
// disc's CD-Text), fetches the front cover of a MusicBrainz release, and searches
// the catalogue for albums of the name found. A drive without a disc to identify is
// named with its cause, and no server is asked. A scan that does not reach its end (the
// operator's stop, a refused reply) offers no catalogue album.
#pragma once

#include "app/workflow/WorkflowContext.h"

namespace qm::workflow {

inline constexpr char16_t kScanStartLine[] = u"*****************************************";

// The question before a scan empties Temp/ of a rip with tracks not sent.
std::u16string QuestionRipNonEnvoye(const EnvoiDuRip& envoi);
inline constexpr char16_t kScanRenonce[] =
    u"Scan non fait : le CD précédent et ses pistes non envoyées restent dans le dossier Temp.";

// `window` is handed to the audio layer's initialisation. Refused while another
// activity runs; after it, the send button stays disabled until the next rip.
void btn_scanner_cdClick(const WorkflowContext& ctx, void* window);

// The album combo box refilled from `tableau_album`, its first item selected.
void RemplirListeAlbums(const WorkflowContext& ctx);

// After a scan or a search that did not reach its end: no catalogue album is offered
// (the list shown belonged to an earlier disc or name) and the rip waits for a new one.
void OublierAlbumsTrouves(const WorkflowContext& ctx);

}  // namespace qm::workflow
