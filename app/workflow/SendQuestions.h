// The questions the send asks before and after its tracks go, the line that sums a send
// up, and the log line about titles sent as character references.
#pragma once

#include <string>
#include <vector>

#include "app/catalogue/AlbumQM.h"

namespace qm::workflow {

// A track about to be sent whose title is no real one (blank, or its file's name).
struct TitreProvisoireDePiste {
  int numero = 0;
  std::u16string titre;
};

std::u16string QuestionTitresProvisoires(const std::vector<TitreProvisoireDePiste>& pistes);
std::u16string QuestionAlbumNonVide(const catalogue::AlbumQM& album, size_t pistes);
std::u16string QuestionPistesIllisibles(const std::vector<int>& illisibles);
// After a No to the question about blank or placeholder titles.
inline constexpr char16_t kEnvoiRenonceTitres[] =
    u"Envoi non fait : aucune piste n'a été envoyée ; saisissez les titres manquants dans la "
    u"liste, puis cliquez à nouveau sur \"3> Envoi le CD\".";
// After a No to one of the questions before the first send of a rip.
std::u16string MessageEnvoiRenonce(const catalogue::AlbumQM& album);
std::u16string QuestionDisponibilite(const std::vector<int>& non_envoyees, size_t pistes);
std::u16string BilanEnvoi(const std::vector<int>& non_envoyees, size_t pistes);

// The tracks whose "filename" field carries characters outside Windows-1252 as
// character references.
std::u16string LigneReferencesCaracteres(const std::vector<int>& pistes);

}  // namespace qm::workflow
