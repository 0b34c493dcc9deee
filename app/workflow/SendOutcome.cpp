/*
 * Builds the message shown at the end of a send from an IssueEnvoi. TexteIssueEnvoi joins three
 * parts with CR LF: the count of stored tracks with each missing one, the availability sentence
 * chosen by disponibilite, and the next step, which offers a new send only when some missing track
 * can still be sent.
 */
#include "app/workflow/SendOutcome.h"

#include <algorithm>

#include "common/TextCodec.h"

namespace qm::workflow {
namespace {

constexpr char16_t kScanner[] = u"insérez le disque suivant, puis cliquez sur \"1> Scanner le CD\".";

std::u16string Decimal(size_t n) { return text::DecodeUsAscii(std::to_string(n)); }

std::u16string Stockees(const IssueEnvoi& issue) {
  const std::u16string dans = u" dans Quavermill, album « " + issue.album + u" ».";
  if (issue.manquantes.empty()) {
    return u"Les " + Decimal(issue.pistes) + u" piste(s) du disque sont enregistrées" + dans;
  }
  // std::min keeps the size_t subtraction from wrapping when more tracks are listed missing than
  // the disc has; for example, 12 tracks with 2 missing gives "10 piste(s) sur 12".
  std::u16string text = Decimal(issue.pistes - std::min(issue.pistes, issue.manquantes.size())) +
                        u" piste(s) sur " + Decimal(issue.pistes) + u" enregistrée(s)" + dans +
                        u" Manquent :";
  for (size_t i = 0; i < issue.manquantes.size(); ++i) {
    const PisteManquante& piste = issue.manquantes[i];
    // The first missing track is introduced by " piste " and each later one by ", piste ", giving
    // " Manquent : piste 3 « A » (échec : ...), piste 7 « B » (...)".
    text += (i == 0 ? u" piste " : u", piste ") + Decimal(static_cast<size_t>(piste.numero)) +
            u" « " + piste.titre + u" » (" + piste.etat + u")";
  }
  return text + u".";
}

std::u16string Disponible(const IssueEnvoi& issue) {
  switch (issue.disponibilite) {
    case Disponibilite::kRendue:
      return u"L'album est maintenant disponible dans Quavermill.";
    case Disponibilite::kRendueSansElles:
      return u"L'album est maintenant disponible dans Quavermill sans les pistes manquantes.";
    case Disponibilite::kNonConfirmee:
      return u"Quavermill n'a pas confirmé que l'album est disponible (réponse du serveur : « " +
             issue.reponse + u" ») : vérifiez l'album dans le backoffice.";
    case Disponibilite::kRestee:
      return u"L'album reste disponible dans Quavermill, comme un envoi précédent l'a rendu, sans "
             u"les pistes manquantes.";
    case Disponibilite::kInchangee:
      return u"Cet envoi n'a pas rendu l'album disponible : il contenait déjà des pistes et reste "
             u"dans Quavermill tel qu'il était, sans les pistes manquantes.";
    case Disponibilite::kNonRendue:
      break;
  }
  // kNonRendue, or any value outside the listed cases, ends up with this sentence.
  return u"L'album n'est pas rendu disponible dans Quavermill : des pistes y manquent.";
}

std::u16string Ensuite(const IssueEnvoi& issue) {
  const bool a_renvoyer = std::any_of(issue.manquantes.begin(), issue.manquantes.end(),
                                      [](const PisteManquante& p) { return p.envoyable; });
  // Missing tracks without a file (envoyable false) cannot be resent, so only a new scan is
  // proposed.
  if (!a_renvoyer) return std::u16string(u"Ensuite : ") + kScanner;
  return std::u16string(u"Ensuite : cliquez à nouveau sur \"3> Envoi le CD\" pour envoyer les "
                        u"pistes manquantes ; ou ") + kScanner;
}

}  // namespace

std::u16string TexteIssueEnvoi(const IssueEnvoi& issue) {
  return Stockees(issue) + u"\r\n" + Disponible(issue) + u"\r\n" + Ensuite(issue);
}

}  // namespace qm::workflow
