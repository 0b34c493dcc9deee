// The rip that the catalogue does not wholly hold yet, kept across runs of the program:
// its record is written into the temporary folder at every change, taken back when the
// program starts (the grid, the album and what became of each track, so that "3> Envoi
// le CD" sends the rest), and closing the window with tracks still to send asks first.
#pragma once

#include <string>

#include "app/workflow/WorkflowContext.h"

namespace qm::workflow {

// Writes the record of `state.envoi` (the grid's titles as they stand), or removes it
// when the rip holds no track; a failure is logged.
void SauverEnvoiDuRip(const RipperState& state, WindowView& view);

// At start-up: the rip recorded in the temporary folder, when some of its tracks are
// still to send and their files are there, becomes the current rip, and the window
// says so. A record that cannot be read is logged and left out.
void ReprendreRipEnAttente(const WorkflowContext& ctx);

// What the window says of a rip taken back at start-up.
std::u16string AnnonceRipEnAttente(const RipperState& state);

// The question before closing the window while tracks of the rip are still to send.
std::u16string QuestionFermetureRipNonEnvoye(const RipperState& state);

}  // namespace qm::workflow
