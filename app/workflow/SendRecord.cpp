/*
 * Keeps one PisteDuRip per track of the rip, at index n - 1 for track n, plus the optional target
 * of the first send. Commencer, Oublier, Restaurer, Noter and Cibler each end by calling
 * Changement. Changement runs the callback given to SurChangement, if there is one, so a copy kept
 * elsewhere can follow each change. The queries scan the tracks in disc order and return numbers
 * counted from 1, which ListeNumeros and TexteEtat turn into text.
 */
#include "app/workflow/SendRecord.h"

#include "common/TextCodec.h"

namespace qm::workflow {

void EnvoiDuRip::Commencer(size_t pistes, const std::vector<int>& illisibles,
                           const std::vector<int>& incompletes) {
  // A new rip drops the target, so its first send chooses an album again.
  cible_.reset();
  pistes_.assign(pistes, PisteDuRip{});
  const auto marquer = [this](const std::vector<int>& numeros, EtatPiste etat) {
    for (const int n : numeros) {
      if (n >= 1 && static_cast<size_t>(n) <= pistes_.size())
        pistes_[static_cast<size_t>(n - 1)].etat = etat;
    }
  };
  // Incomplete tracks are marked first and unreadable ones second, so a number in both lists ends
  // as kIllisible. Numbers outside 1..pistes are ignored: with 3 tracks, illisibles {2, 5} marks
  // only track 2.
  marquer(incompletes, EtatPiste::kIncomplete);
  marquer(illisibles, EtatPiste::kIllisible);
  Changement();
}

void EnvoiDuRip::Oublier() {
  pistes_.clear();
  cible_.reset();
  disponible_ = false;
  Changement();
}

void EnvoiDuRip::Restaurer(std::vector<PisteDuRip> pistes, std::optional<CibleEnvoi> cible) {
  pistes_ = std::move(pistes);
  cible_ = std::move(cible);
  Changement();
}

void EnvoiDuRip::Noter(int n, EtatPiste etat, std::u16string raison) {
  // at() throws std::out_of_range for any n outside 1..Pistes(). An n of 0 wraps to a huge index
  // and throws too.
  PisteDuRip& piste = pistes_.at(static_cast<size_t>(n - 1));
  piste.etat = etat;
  piste.raison = std::move(raison);
  Changement();
}

void EnvoiDuRip::Cibler(CibleEnvoi cible) {
  cible_ = std::move(cible);
  Changement();
}

void EnvoiDuRip::Changement() const {
  if (changement_) changement_();
}

std::vector<int> EnvoiDuRip::AvecEtat(EtatPiste etat) const {
  std::vector<int> numeros;
  for (size_t i = 0; i < pistes_.size(); ++i) {
    if (pistes_[i].etat == etat) numeros.push_back(static_cast<int>(i + 1));
  }
  return numeros;
}

std::vector<int> EnvoiDuRip::NonEnvoyees() const {
  std::vector<int> numeros;
  for (size_t i = 0; i < pistes_.size(); ++i) {
    if (pistes_[i].etat != EtatPiste::kEnvoyee) numeros.push_back(static_cast<int>(i + 1));
  }
  return numeros;
}

std::vector<int> EnvoiDuRip::Illisibles() const { return AvecEtat(EtatPiste::kIllisible); }

std::vector<int> EnvoiDuRip::Incompletes() const { return AvecEtat(EtatPiste::kIncomplete); }

// Unlike NonEnvoyees, this leaves out tracks that have no file to send. States [envoyée, échec,
// illisible, en attente] give NonEnvoyees {2, 3, 4} but AEnvoyer {2, 4}.
std::vector<int> EnvoiDuRip::AEnvoyer() const {
  std::vector<int> numeros;
  for (size_t i = 0; i < pistes_.size(); ++i) {
    const EtatPiste etat = pistes_[i].etat;
    if (etat == EtatPiste::kEnAttente || etat == EtatPiste::kEchec) {
      numeros.push_back(static_cast<int>(i + 1));
    }
  }
  return numeros;
}

std::u16string ListeNumeros(const std::vector<int>& numeros) {
  std::u16string text;
  for (const int n : numeros) {
    if (!text.empty()) text += u", ";
    text += text::DecodeUsAscii(std::to_string(n));
  }
  return text;
}

std::u16string TexteEtat(const PisteDuRip& piste) {
  switch (piste.etat) {
    case EtatPiste::kEnvoyee: return u"envoyée";
    case EtatPiste::kEchec: return u"échec : " + piste.raison;
    case EtatPiste::kIllisible: return u"illisible";
    case EtatPiste::kIncomplete:
      return u"incomplète";
    case EtatPiste::kEnAttente: break;
  }
  return u"en attente";
}

}  // namespace qm::workflow
