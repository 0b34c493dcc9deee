/*
 * Maps each row state to its short grid label and to its tooltip sentence. Neither switch has a
 * default, so kARipper and any value outside the enum both fall through to the "à ripper" texts
 * after the switch.
 */
#include "app/workflow/RipRowState.h"

namespace qm::workflow {

std::u16string TexteEtatLigne(EtatLigneRip etat) {
  switch (etat) {
    case EtatLigneRip::kEnCours:
      return u"en cours";
    case EtatLigneRip::kRipee:
      return u"ripée";
    case EtatLigneRip::kInterrompue:
      return u"interrompue";
    case EtatLigneRip::kIncomplete:
      return u"incomplète";
    case EtatLigneRip::kARipper:
      // Breaking here shares the fallback return below with any unnamed value.
      break;
  }
  return u"à ripper";
}

std::u16string ExplicationEtatLigne(EtatLigneRip etat) {
  switch (etat) {
    case EtatLigneRip::kEnCours:
      return u"La piste est en cours de lecture et d'encodage en MP3.";
    case EtatLigneRip::kRipee:
      return u"La piste est lue et encodée ; sa vérification AccurateRip suit la fin du rip.";
    case EtatLigneRip::kInterrompue:
      return u"Le rip a été arrêté pendant cette piste : son fichier est incomplet.";
    case EtatLigneRip::kIncomplete:
      return u"Le fichier de la piste s'arrête avant la fin de la piste (l'encodeur n'a pas pu "
             u"l'écrire jusqu'au bout) : elle ne sera pas envoyée.";
    case EtatLigneRip::kARipper:
      // Same fallback as in TexteEtatLigne: the switch only returns for the four named states.
      break;
  }
  return u"La piste n'est pas encore lue : « 2> Ripper le CD » la lira et l'encodera en MP3.";
}

}  // namespace qm::workflow
