// What the window says once a send is over, in words: what was stored and which tracks
// are missing (and why), whether the album is now available in the catalogue, and what
// to do next.
#pragma once

#include <string>
#include <vector>

namespace qm::workflow {

enum class Disponibilite {
  kRendue,           // every track is stored and the album was made available
  kRendueSansElles,  // made available although tracks are missing, as the operator chose
  kNonRendue,        // not made available: tracks are missing
  kNonConfirmee,     // asked, but the catalogue did not confirm it available
  kRestee,           // not made available by this send; an earlier send of the rip did
  kInchangee,        // not made available by this send; the album held tracks before it
};

// A track of the rip that the catalogue does not hold.
struct PisteManquante {
  int numero = 0;
  std::u16string titre;
  std::u16string etat;       // as the grid's send column says it ("échec : ...")
  bool envoyable = true;     // a new send may store it (it has a file)
};

struct IssueEnvoi {
  size_t pistes = 0;
  std::u16string album;  // the catalogue album's name
  std::vector<PisteManquante> manquantes;
  Disponibilite disponibilite = Disponibilite::kRendue;
  std::u16string reponse;  // the catalogue's answer, for kNonConfirmee
};

// Three lines (CR LF between them): stored, availability, next step.
std::u16string TexteIssueEnvoi(const IssueEnvoi& issue);

}  // namespace qm::workflow
