// The activities of the window, of which one runs at a time: a scan, a catalogue
// search (or the barcodes of a chosen album), a rip, a send, the diagnostics' requests.
#pragma once

namespace qm::workflow {

enum class Activite { kAucune, kScan, kRecherche, kRip, kEnvoi, kDiagnostic };

// The activities whose requests the operator's stop ends while they wait for a server
// (the send has its own stop, between tracks and during an upload's pause; the rip
// waits for no server).
inline bool AttenteArretable(Activite activite) {
  return activite == Activite::kScan || activite == Activite::kRecherche ||
         activite == Activite::kDiagnostic;
}

}  // namespace qm::workflow
