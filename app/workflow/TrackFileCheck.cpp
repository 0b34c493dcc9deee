/*
 * Classifies a ripped track file by its size and sample count against the disc track's, and builds
 * the two texts that name cut-short tracks through ListeNumeros.
 */
#include "app/workflow/TrackFileCheck.h"

#include <system_error>

#include "app/workflow/Mp3Length.h"
#include "app/workflow/SendRecord.h"

namespace qm::workflow {

FichierPiste ExaminerFichierPiste(const std::filesystem::path& file, uint64_t echantillons_piste) {
  std::error_code error;
  const uintmax_t taille = std::filesystem::file_size(file, error);
  if (error || taille == 0) return FichierPiste::kAbsent;
  // With no known length, any non-empty file passes without its frames being read.
  if (echantillons_piste == 0) return FichierPiste::kEntier;
  const std::optional<uint64_t> echantillons = EchantillonsMp3(file);
  // A file whose samples cannot be counted counts as absent, not incomplete.
  if (!echantillons) return FichierPiste::kAbsent;
  // For a track of 1 000 000 samples, 997 696 counted is whole (997 696 + 2 304 is not below it),
  // while 997 695 is incomplete.
  return *echantillons + kToleranceEchantillons < echantillons_piste ? FichierPiste::kIncomplet
                                                                     : FichierPiste::kEntier;
}

std::u16string MessagePistesIncompletes(const std::vector<int>& incompletes) {
  return u"Le rip est terminé, mais le fichier de ces pistes est plus court que la piste du CD "
         u"(l'encodeur s'est arrêté avant la fin) : pistes " +
         ListeNumeros(incompletes) +
         u".\r\nElles sont marquées « incomplète » et ne seront pas envoyées ; rippez à nouveau "
         u"le CD pour les obtenir.";
}

std::u16string QuestionPistesIncompletes(const std::vector<int>& incompletes) {
  return u"Ces pistes sont incomplètes (leur fichier s'arrête avant la fin de la piste) et ne "
         u"seront pas envoyées : pistes " +
         ListeNumeros(incompletes) + u".\r\nEnvoyer quand même les autres pistes vers Quavermill ?";
}

}  // namespace qm::workflow
