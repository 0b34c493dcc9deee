#pragma once

namespace qm::window {

// Qt WebEngine writes two notices of its own on the terminal when the cover page first
// opens: a report of its OpenGL set-up and command line, and, with the sandbox off,
// "Sandboxing disabled by user.". Both are normal and read like trouble to whoever started
// the program from a terminal; what matters of them the program logs itself.

// Leaves the set-up report out (a logging rule; QT_LOGGING_RULES still overrides it).
void TaireRapportDuMoteurWeb();

// Leaves the sandbox notice out; every other message goes to the handler before.
void TaireNoteDuBacASable();

}  // namespace qm::window
