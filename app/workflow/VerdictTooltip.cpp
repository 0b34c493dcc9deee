/*
 * Turns a track's AccurateRip verdict, the base's state when no verdict came, or a second read's
 * outcome into the French sentence shown as the grid tooltip. ExplicationVerdict picks a sentence
 * by the verdict's agreement and, for an exact match, builds it from the verdict's confidence,
 * checksum version and offset. The other two functions return empty text for the states that need
 * no sentence.
 */
#include "app/workflow/VerdictTooltip.h"

#include "common/TextCodec.h"

namespace qm::workflow {
namespace {

using accuraterip::Accord;

// Digits from std::to_string are plain ASCII, so the US-ASCII decoding keeps each of them, and the
// minus sign, unchanged.
std::u16string Nombre(int64_t n) { return text::DecodeUsAscii(std::to_string(n)); }

std::u16string ExplicationExacte(const accuraterip::Verdict& verdict) {
  const std::u16string rips = Nombre(verdict.confiance) + u" autre(s) rip(s)";
  const std::u16string somme = u" (somme de contrôle v" + Nombre(verdict.version) + u")";
  // An offset of zero means the match is on this very pressing, so no offset is named.
  if (verdict.decalage == 0) {
    return u"Identique à " + rips + u" de ce disque dans la base AccurateRip" + somme +
           u" : la piste est lue sans erreur.";
  }
  // A positive offset gets an explicit "+" because to_string only writes the minus sign: 6 reads
  // "+6", -12 reads "-12".
  return u"Identique à " + rips + u" d'un autre pressage de ce disque, dont le son est décalé de " +
         (verdict.decalage > 0 ? u"+" : u"") + Nombre(verdict.decalage) + u" échantillons" + somme +
         u" : la piste est lue sans erreur.";
}

}  // namespace

std::u16string ExplicationVerdict(const accuraterip::Verdict& verdict) {
  switch (verdict.accord) {
    case Accord::kExacte:
      return ExplicationExacte(verdict);
    case Accord::kDifferente:
      return u"La base AccurateRip connaît ce disque mais aucun de ses rips n'a cette somme de "
             u"contrôle : la piste est peut-être mal lue (disque rayé) ou d'un pressage inconnu.";
    case Accord::kAbsente:
      return u"Ce disque n'est pas dans la base AccurateRip : aucun autre rip ne permet de "
             u"confirmer ou d'infirmer la lecture.";
    case Accord::kNonVerifiable:
      // An unverifiable verdict carries its own explanation.
      return verdict.Explication();
    case Accord::kNonCalculee:
      break;
  }
  // kNonCalculee, and any value outside the listed ones, fall through to this sentence.
  return u"Les sommes de contrôle de la piste n'ont pas pu être calculées (piste illisible) : "
         u"elle n'est pas comparée à la base AccurateRip.";
}

std::u16string ExplicationSansVerdict(EtatBase etat) {
  switch (etat) {
    case EtatBase::kIllisible:
      return u"La base AccurateRip a répondu par un contenu illisible : la piste n'a pas pu être "
             u"vérifiée.";
    case EtatBase::kAnnulee:
      return u"La vérification AccurateRip a été arrêtée avant sa réponse : la piste n'est pas "
             u"vérifiée.";
    case EtatBase::kInjoignable:
      return u"La base AccurateRip n'a pas pu être jointe (réseau ou serveur indisponible) : la "
             u"piste n'a pas pu être vérifiée.";
    case EtatBase::kTrouvee:
    case EtatBase::kAbsente:
      break;
  }
  // A base that answered, with the disc's entry or with its absence, needs no sentence here, so
  // the text is empty.
  return {};
}

std::u16string ExplicationDeuxiemeLecture(DeuxiemeLecture lecture) {
  switch (lecture) {
    case DeuxiemeLecture::kIdentique:
      return u"Relue une seconde fois, elle donne exactement le même son (CRC32) : la lecture est "
             u"stable.";
    case DeuxiemeLecture::kDifferente:
      return u"Relue une seconde fois, elle donne un son différent : au moins une des deux "
             u"lectures est fausse.";
    case DeuxiemeLecture::kImpossible:
      return u"La seconde lecture n'a pas pu se faire : le disque n'a pas pu être relu.";
    case DeuxiemeLecture::kAucune:
      break;
  }
  // kAucune means no second read took place, so nothing is added.
  return {};
}

}  // namespace qm::workflow
