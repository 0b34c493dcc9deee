// What became of each track of the current rip on its way to the catalogue. A complete
// rip starts the record (its unreadable and incomplete tracks marked), every send
// updates it, a scan or a new rip forgets it; whoever keeps it elsewhere is told of
// every change. It remembers the album and the numbering of the first send, so
// that sending again after failures sends only the tracks not stored, each under the
// number it would have had, to the same album.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/catalogue/AlbumQM.h"

namespace qm::workflow {

enum class EtatPiste {
  kEnAttente,   // not sent yet
  kEnvoyee,     // stored by the catalogue
  kEchec,       // a send tried it and it was not stored
  kIllisible,   // the rip could not read it: there is no file to send
  kIncomplete,  // its file lacks the track's end (the encoder stopped): not to be sent
};

// The track has no file fit to send (unreadable on the disc, or cut short).
inline bool SansFichierEnvoyable(EtatPiste etat) {
  return etat == EtatPiste::kIllisible || etat == EtatPiste::kIncomplete;
}

struct PisteDuRip {
  EtatPiste etat = EtatPiste::kEnAttente;
  std::u16string raison;  // why it was not stored, for kEchec
};

// Where the tracks of the rip go: the album of the first send and the number that
// album held then (track n is stored as base + n).
struct CibleEnvoi {
  catalogue::AlbumQM album;
  int32_t base = 0;
};

class EnvoiDuRip {
 public:
  // A complete rip of `pistes` tracks, of which `illisibles` (numbers from 1) made no
  // file and `incompletes` a file shorter than the track.
  void Commencer(size_t pistes, const std::vector<int>& illisibles,
                 const std::vector<int>& incompletes = {});
  // A scan or a new rip: nothing of this rip is left to send.
  void Oublier();
  // The record of a rip kept from an earlier run of the program.
  void Restaurer(std::vector<PisteDuRip> pistes, std::optional<CibleEnvoi> cible);
  // Called after every change of the record (nothing: no one is told).
  void SurChangement(std::function<void()> changement) { changement_ = std::move(changement); }

  size_t Pistes() const { return pistes_.size(); }
  // Track n (from 1 to Pistes()).
  const PisteDuRip& Piste(int n) const { return pistes_.at(static_cast<size_t>(n - 1)); }
  void Noter(int n, EtatPiste etat, std::u16string raison = {});

  const std::optional<CibleEnvoi>& Cible() const { return cible_; }
  void Cibler(CibleEnvoi cible);

  // The tracks not stored, in order; those the rip could not read among them.
  std::vector<int> NonEnvoyees() const;
  std::vector<int> Illisibles() const;
  std::vector<int> Incompletes() const;
  // The tracks not stored whose files the rip made (waiting or failed).
  std::vector<int> AEnvoyer() const;
  // Some track of the rip is not stored: the send button stays enabled.
  bool Incomplet() const { return !NonEnvoyees().empty(); }

  // The catalogue confirmed the album available at the end of a send of this rip.
  void NoterDisponible() { disponible_ = true; }
  bool Disponible() const { return disponible_; }

 private:
  std::vector<int> AvecEtat(EtatPiste etat) const;
  void Changement() const;

  std::vector<PisteDuRip> pistes_;
  std::optional<CibleEnvoi> cible_;
  std::function<void()> changement_;
  bool disponible_ = false;
};

// "2, 5, 7"
std::u16string ListeNumeros(const std::vector<int>& numeros);

// The grid's send column: "envoyée", "en attente", "échec : <raison>", "illisible",
// "incomplète".
std::u16string TexteEtat(const PisteDuRip& piste);

}  // namespace qm::workflow
