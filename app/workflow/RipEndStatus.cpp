/*
 * Builds the status line shown at the end of a rip from a FinDeRip. It counts the rows that made a
 * file and adds up their lengths to get the audio actually read. It then picks one of four
 * wordings from how many rows succeeded. The time, speed and failed-row list come from
 * DureeMinSec, Vitesse and ListeNumeros.
 */
#include "app/workflow/RipEndStatus.h"

#include <algorithm>

#include "app/workflow/RipProgress.h"
#include "app/workflow/SendRecord.h"
#include "common/TextCodec.h"

namespace qm::workflow {
namespace {

std::u16string Nombre(size_t n) { return text::DecodeUsAscii(std::to_string(n)); }

// A linear search; both `row` and the entries of sans_fichier count rows from 1.
bool SansFichier(const FinDeRip& fin, size_t row) {
  return std::find(fin.sans_fichier.begin(), fin.sans_fichier.end(), static_cast<int>(row)) !=
         fin.sans_fichier.end();
}

}  // namespace

std::u16string TexteRipTermine(const FinDeRip& fin) {
  const size_t pistes = fin.durees.size();
  double audio_lu = 0;
  size_t ripees = 0;
  // Rows run from 1 so they match sans_fichier, hence durees[row - 1]; a negative length counts as
  // no audio.
  for (size_t row = 1; row <= pistes; ++row) {
    if (SansFichier(fin, row)) continue;
    ++ripees;
    audio_lu += std::max(fin.durees[row - 1], 0.0);
  }
  // With no rows the loop did nothing, so this test can come after it.
  if (pistes == 0) return u"Rip terminé : aucune piste audio n'a été lue";
  const std::u16string temps = u" en " + DureeMinSec(fin.ecoule);
  // Example: 3 rows, none failed, 15 s of audio in 3 s elapsed gives "×5,0"; an elapsed time of 0
  // gives "×--".
  if (ripees == pistes) {
    return u"Rip terminé : " + Nombre(pistes) + u" piste(s)" + temps + u", " +
           Vitesse(fin.ecoule > 0 ? audio_lu / fin.ecoule : 0);
  }
  const std::u16string echec = u" — échec : piste(s) " + ListeNumeros(fin.sans_fichier);
  if (ripees == 0) return u"Rip terminé : aucune piste ripée sur " + Nombre(pistes) + temps + echec;
  return u"Rip terminé : " + Nombre(ripees) + u" piste(s) ripée(s) sur " + Nombre(pistes) + temps +
         u", " + Vitesse(fin.ecoule > 0 ? audio_lu / fin.ecoule : 0) + echec;
}

}  // namespace qm::workflow
