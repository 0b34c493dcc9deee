// What the window says of a running rip: the track under way among the disc's audio
// tracks, its title, the time spent, the time left and the speed against real time.
// The engine reports only two percentages (the current track's, and the disc's as the
// share of its tracks begun); the track under way is told from the disc's figure, and
// the audio done from the tracks' lengths.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/workflow/RipRowState.h"

namespace qm::workflow {

// One track handed to the engine, in disc order. A data track is skipped by the
// engine and has no row (ligne 0).
struct PisteSuivie {
  int ligne = 0;          // its grid row, from 1; 0: a data track
  std::u16string titre;   // as its row shows it
  double secondes = 0;    // its length
};

// "mm:ss" (minutes beyond 99 kept whole); a negative or unknown duration reads "--:--".
std::u16string DureeMinSec(double secondes);

// "×4,2": one decimal, with the French decimal comma; "×--" when nothing was done.
std::u16string Vitesse(double vitesse);

// A row whose state changed.
struct ChangementLigne {
  int ligne = 0;
  EtatLigneRip etat = EtatLigneRip::kARipper;
  bool operator==(const ChangementLigne&) const = default;
};

class SuiviRip {
 public:
  explicit SuiviRip(std::vector<PisteSuivie> pistes);

  // The engine's figures at `ecoule` seconds since the rip began; the rows whose state
  // changed (the tracks before the one under way are ripped).
  std::vector<ChangementLigne> Avancer(uint32_t piste_pourcent, uint32_t disque_pourcent,
                                       double ecoule);
  // The stop: the row under way, if any, becomes interrupted.
  std::vector<ChangementLigne> Interrompre();

  int Lignes() const { return lignes_; }  // the audio tracks
  // Each audio track's length, in the order of its row.
  std::vector<double> Durees() const;
  double Ecoule() const { return ecoule_; }  // seconds, at the engine's last figures

  // "Piste i/N — titre — écoulé mm:ss — reste ~mm:ss — ×speed".
  std::u16string Texte() const;
  // "Rip interrompu — piste i/N à p %, disque à p %".
  std::u16string TexteInterrompu() const;

 private:
  // The engine's index of the track its disc figure stands for.
  size_t IndexDuPourcentage(uint32_t disque_pourcent) const;
  std::vector<ChangementLigne> Marquer(size_t courante, bool terminee);
  int Rang(size_t index) const;  // the audio track's rank, from 1
  double AudioFait() const;

  std::vector<PisteSuivie> pistes_;
  std::vector<EtatLigneRip> etats_;  // per engine track
  int lignes_ = 0;
  double audio_total_ = 0;
  size_t courante_ = 0;
  uint32_t piste_pourcent_ = 0;
  uint32_t disque_pourcent_ = 0;
  double ecoule_ = 0;
  bool commence_ = false;
};

}  // namespace qm::workflow
