/*
 * Turns the engine's two percentages into row states and a status line. SuiviRip keeps one state
 * per engine track. Avancer infers the current track from the disc percentage and never moves it
 * back. It marks earlier tracks ripped and the current one under way, and stores the figures that
 * Texte and TexteInterrompu format later. Data tracks (ligne 0) keep their place in the index but
 * get no row, no rank and no share of the audio totals. Interrompre acts only on a current track
 * that is still under way.
 */
#include "app/workflow/RipProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/TextCodec.h"

namespace qm::workflow {
namespace {

// Longer than this, a duration says nothing useful (a speed near 0 at the start).
constexpr double kDureeMaximale = 1e6;

std::u16string Nombre(int64_t n) { return text::DecodeUsAscii(std::to_string(n)); }

}  // namespace

std::u16string Vitesse(double vitesse) {
  if (!std::isfinite(vitesse) || vitesse <= 0) return u"×--";
  char figures[32];
  // Speeds above 9999 are shown as 9999,0; the decimal point is then swapped for a comma.
  std::snprintf(figures, sizeof figures, "%.1f", std::min(vitesse, 9999.0));
  std::replace(figures, figures + std::strlen(figures), '.', ',');
  std::u16string shown = u"×";
  shown += text::DecodeUsAscii(figures);
  return shown;
}

std::u16string DureeMinSec(double secondes) {
  // Also catches the -1 that Texte passes for an unknown time left.
  if (!std::isfinite(secondes) || secondes < 0 || secondes >= kDureeMaximale) return u"--:--";
  // Rounded to whole seconds: 125.6 s gives 126, shown "02:06"; past 99 minutes the minutes print
  // in full, e.g. "123:04".
  const int64_t total = std::llround(secondes);
  char figures[32];
  std::snprintf(figures, sizeof figures, "%02lld:%02lld", static_cast<long long>(total / 60),
                static_cast<long long>(total % 60));
  return text::DecodeUsAscii(figures);
}

SuiviRip::SuiviRip(std::vector<PisteSuivie> pistes)
    : pistes_(std::move(pistes)), etats_(pistes_.size(), EtatLigneRip::kARipper) {
  for (const PisteSuivie& piste : pistes_) {
    // Data tracks add nothing to the row count or to the total audio length.
    if (piste.ligne <= 0) continue;
    ++lignes_;
    audio_total_ += std::max(piste.secondes, 0.0);
  }
}

size_t SuiviRip::IndexDuPourcentage(uint32_t disque_pourcent) const {
  // The engine's figure: the tracks before the one under way, as a rounded share of all.
  const size_t count = pistes_.size();
  // Example: with 4 tracks the shares are 0, 25, 50 and 75, so a disc figure of 50 gives index 2;
  // the first match wins.
  for (size_t i = 0; i < count; ++i) {
    const double share = static_cast<double>(i) / static_cast<double>(count) * 100.0;
    if (std::nearbyint(share) == static_cast<double>(disque_pourcent)) return i;
  }
  // No share matched: 100 or more means past the last track (index == count), otherwise the
  // current track stays.
  return disque_pourcent >= 100 ? count : courante_;
}

std::vector<ChangementLigne> SuiviRip::Avancer(uint32_t piste_pourcent, uint32_t disque_pourcent,
                                               double ecoule) {
  // The maximum with courante_ keeps a stale or repeated disc figure from moving the current track
  // back.
  const size_t index = std::max(IndexDuPourcentage(disque_pourcent), courante_);
  commence_ = true;
  courante_ = index;
  piste_pourcent_ = std::min(piste_pourcent, 100u);
  disque_pourcent_ = std::min(disque_pourcent, 100u);
  ecoule_ = std::max(ecoule, 0.0);
  // The current track itself counts as ripped once its own figure reaches 100.
  return Marquer(index, piste_pourcent_ >= 100);
}

std::vector<ChangementLigne> SuiviRip::Marquer(size_t courante, bool terminee) {
  std::vector<ChangementLigne> changes;
  // Only tracks up to the current one are touched, later ones keep their state; unchanged states
  // are not reported, so repeating the same figures returns nothing.
  for (size_t i = 0; i < pistes_.size() && i <= courante; ++i) {
    const EtatLigneRip etat =
        i < courante || terminee ? EtatLigneRip::kRipee : EtatLigneRip::kEnCours;
    if (pistes_[i].ligne <= 0 || etats_[i] == etat) continue;
    etats_[i] = etat;
    changes.push_back({pistes_[i].ligne, etat});
  }
  return changes;
}

std::vector<ChangementLigne> SuiviRip::Interrompre() {
  // courante_ can equal the track count after a disc figure of 100, so it is bounds-checked before
  // indexing.
  if (courante_ >= pistes_.size() || etats_[courante_] != EtatLigneRip::kEnCours) return {};
  etats_[courante_] = EtatLigneRip::kInterrompue;
  return {{pistes_[courante_].ligne, EtatLigneRip::kInterrompue}};
}

int SuiviRip::Rang(size_t index) const {
  int rang = 0;
  // Counts audio tracks up to and including `index`; the floor of 1 covers a data track placed
  // first.
  for (size_t i = 0; i < pistes_.size() && i <= index; ++i) rang += pistes_[i].ligne > 0;
  return std::max(rang, 1);
}

double SuiviRip::AudioFait() const {
  double fait = 0;
  for (size_t i = 0; i < pistes_.size() && i <= courante_; ++i) {
    if (pistes_[i].ligne <= 0) continue;
    const double secondes = std::max(pistes_[i].secondes, 0.0);
    // Earlier tracks count whole and the current one by its percentage: tracks of 200 s and 100 s
    // with index 1 at 50 % give 250 s.
    fait += i < courante_ ? secondes : secondes * piste_pourcent_ / 100.0;
  }
  return fait;
}

std::u16string SuiviRip::Texte() const {
  // The title of the track under way, or of the last audio track before it.
  std::u16string titre;
  for (size_t i = 0; i < pistes_.size() && i <= courante_; ++i) {
    if (pistes_[i].ligne > 0) titre = pistes_[i].titre;
  }
  const double fait = AudioFait();
  // Speed is seconds of audio per second elapsed; with no speed the time left is -1, shown
  // "--:--".
  const double vitesse = commence_ && ecoule_ > 0 ? fait / ecoule_ : 0;
  const double reste = vitesse > 0 ? (audio_total_ - fait) / vitesse : -1;
  // The rank is capped at the row count (at least 1), so the first number never exceeds the second
  // unless there are no rows.
  return u"Piste " + Nombre(std::min(Rang(courante_), std::max(lignes_, 1))) + u"/" +
         Nombre(lignes_) + u" — " + titre + u" — écoulé " + DureeMinSec(ecoule_) +
         u" — reste ~" + DureeMinSec(reste) + u" — " + Vitesse(vitesse);
}

std::vector<double> SuiviRip::Durees() const {
  std::vector<double> durees;
  for (const PisteSuivie& piste : pistes_) {
    // Data tracks are left out, so the result's positions follow the grid rows.
    if (piste.ligne > 0) durees.push_back(piste.secondes);
  }
  return durees;
}

std::u16string SuiviRip::TexteInterrompu() const {
  return u"Rip interrompu — piste " + Nombre(std::min(Rang(courante_), std::max(lignes_, 1))) +
         u"/" + Nombre(lignes_) + u" à " + Nombre(piste_pourcent_) + u" %, disque à " +
         Nombre(disque_pourcent_) + u" %";
}

}  // namespace qm::workflow
