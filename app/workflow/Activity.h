// The activities of the window, of which one runs at a time: a scan, a catalogue
// search (or the barcodes of a chosen album), a rip, a send, the diagnostics' requests.
#pragma once

namespace qm::workflow {

enum class Activite { kAucune, kScan, kRecherche, kRip, kEnvoi, kDiagnostic };

}  // namespace qm::workflow
