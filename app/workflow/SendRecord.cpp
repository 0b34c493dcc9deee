#include "app/workflow/SendRecord.h"

#include "common/TextCodec.h"

namespace qm::workflow {

void EnvoiDuRip::Commencer(size_t pistes, const std::vector<int>& illisibles) {
  Oublier();
  pistes_.resize(pistes);
  for (const int n : illisibles) {
    if (n >= 1 && static_cast<size_t>(n) <= pistes) Noter(n, EtatPiste::kIllisible);
  }
}

void EnvoiDuRip::Oublier() {
  pistes_.clear();
  cible_.reset();
  disponible_ = false;
}

void EnvoiDuRip::Noter(int n, EtatPiste etat, std::u16string raison) {
  PisteDuRip& piste = pistes_.at(static_cast<size_t>(n - 1));
  piste.etat = etat;
  piste.raison = std::move(raison);
}

std::vector<int> EnvoiDuRip::NonEnvoyees() const {
  std::vector<int> numeros;
  for (size_t i = 0; i < pistes_.size(); ++i) {
    if (pistes_[i].etat != EtatPiste::kEnvoyee) numeros.push_back(static_cast<int>(i + 1));
  }
  return numeros;
}

std::vector<int> EnvoiDuRip::Illisibles() const {
  std::vector<int> numeros;
  for (size_t i = 0; i < pistes_.size(); ++i) {
    if (pistes_[i].etat == EtatPiste::kIllisible) numeros.push_back(static_cast<int>(i + 1));
  }
  return numeros;
}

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
    case EtatPiste::kEnAttente: break;
  }
  return u"en attente";
}

}  // namespace qm::workflow
