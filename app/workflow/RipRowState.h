// The state of a track's row while the disc is ripped, shown in the grid's third column
// until the AccurateRip verdict takes its place.
#pragma once

#include <string>

namespace qm::workflow {

enum class EtatLigneRip { kARipper, kEnCours, kRipee, kInterrompue, kIncomplete };

// "à ripper", "en cours", "ripée", "interrompue", "incomplète".
std::u16string TexteEtatLigne(EtatLigneRip etat);
// One sentence that says what the state means (the cell's tooltip).
std::u16string ExplicationEtatLigne(EtatLigneRip etat);

}  // namespace qm::workflow
