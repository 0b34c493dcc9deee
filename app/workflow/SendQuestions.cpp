/*
 * Builds the French texts the send shows the operator: the questions asked before and after the
 * tracks go, the message after a refusal, the closing summary and a log line. Each function only
 * joins its arguments into literal text. Numbers are written by Decimal, lists of numbers by
 * ListeNumeros, and lines inside a dialog are separated by \r\n. QuestionDisponibilite starts with
 * the same summary BilanEnvoi gives, so the question restates the outcome before it asks.
 */
#include "app/workflow/SendQuestions.h"

#include "app/workflow/SendRecord.h"
#include "common/TextCodec.h"

namespace qm::workflow {
namespace {

// Writes n in decimal through std::to_string, whose digits and minus sign are plain ASCII, then
// widens the result to UTF-16.
std::u16string Decimal(int64_t n) { return text::DecodeUsAscii(std::to_string(n)); }

}  // namespace

std::u16string QuestionTitresProvisoires(const std::vector<TitreProvisoireDePiste>& pistes) {
  std::u16string liste;
  for (const TitreProvisoireDePiste& piste : pistes) {
    // The separator goes before every entry except the first. Tracks {3, ""} and {5, "Track5"}
    // give: piste 3 (titre vide), piste 5 « Track5 ».
    if (!liste.empty()) liste += u", ";
    liste += u"piste " + Decimal(piste.numero) +
             (piste.titre.empty() ? u" (titre vide)" : u" « " + piste.titre + u" »");
  }
  return u"Ces pistes n'ont pas de vrai titre (vide, ou le nom de leur fichier) : " + liste +
         u".\r\nElles seraient enregistrées sous ce titre dans Quavermill ; vous pouvez "
         u"d'abord les renommer dans la grille.\r\nEnvoyer quand même ces pistes sous ces titres ?";
}

std::u16string QuestionAlbumNonVide(const catalogue::AlbumQM& album, size_t pistes) {
  // The sums are taken in 64 bits, so a huge nb_piste cannot overflow. An album holding 12 tracks
  // and a CD of 14 tracks gives the numbers 13 à 26.
  const int64_t first = int64_t{album.nb_piste} + 1;
  const int64_t last = int64_t{album.nb_piste} + static_cast<int64_t>(pistes);
  return u"L'album \"" + album.nom_album + u"\" contient déjà " + Decimal(album.nb_piste) +
         u" piste(s) dans Quavermill : les pistes de ce CD y seront ajoutées sous les numéros " +
         Decimal(first) + u" à " + Decimal(last) +
         u".\r\nOui : c'est le disque suivant d'un coffret. Non : ce disque y est peut-être "
         u"déjà.\r\nAjouter ces pistes à l'album ?";
}

std::u16string QuestionPistesIllisibles(const std::vector<int>& illisibles) {
  return u"Ces pistes n'ont pas pu être lues sur le CD et ne seront pas envoyées : pistes " +
         ListeNumeros(illisibles) + u".\r\nEnvoyer quand même les autres pistes vers Quavermill ?";
}

std::u16string MessageEnvoiRenonce(const catalogue::AlbumQM& album) {
  return u"Envoi non fait : aucune piste n'a été envoyée et l'album \"" + album.nom_album +
         u"\" est inchangé dans Quavermill ; les pistes restent prêtes, cliquez à nouveau sur "
         u"\"3> Envoi le CD\" pour les envoyer.";
}

std::u16string QuestionDisponibilite(const std::vector<int>& non_envoyees, size_t pistes) {
  return BilanEnvoi(non_envoyees, pistes) +
         u"\r\nRendre quand même l'album disponible sans ces pistes ?";
}

std::u16string BilanEnvoi(const std::vector<int>& non_envoyees, size_t pistes) {
  // An empty list means every track was stored. Tracks {2, 5} unsent out of 10 give "Envoi
  // incomplet : 2 piste(s) sur 10 non envoyée(s) (pistes 2, 5)."
  if (non_envoyees.empty()) {
    return u"Envoi terminé : les " + Decimal(static_cast<int64_t>(pistes)) +
           u" piste(s) sont dans Quavermill.";
  }
  return u"Envoi incomplet : " + Decimal(static_cast<int64_t>(non_envoyees.size())) +
         u" piste(s) sur " + Decimal(static_cast<int64_t>(pistes)) + u" non envoyée(s) (pistes " +
         ListeNumeros(non_envoyees) + u").";
}

std::u16string LigneReferencesCaracteres(const std::vector<int>& pistes) {
  return u"Titres hors Windows-1252 : le champ \"filename\" des pistes " + ListeNumeros(pistes) +
         u" porte leurs caractères en références HTML (&#NNNN;), comme un navigateur les "
         u"envoie.";
}

}  // namespace qm::workflow
