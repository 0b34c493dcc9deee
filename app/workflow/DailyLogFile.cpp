/*
 * Appends log lines to one text file per day in a folder, with a size cap per day and a failure
 * report that is given once. The day string names the file; one member remembers which day filled
 * up and another whether a failure has already been reported.
 */
#include "app/workflow/DailyLogFile.h"

#include <fstream>
#include <system_error>

#include "app/workflow/LocalTime.h"
#include "common/TextCodec.h"

namespace qm::workflow {
namespace {

constexpr char kTronque[] = "… journal tronqué : taille maximale atteinte pour la journée";

}  // namespace

std::filesystem::path JournalDuJour::Fichier(const std::string& jour) const {
  return dossier_ / ("journal_" + jour + ".txt");
}

std::optional<std::u16string> JournalDuJour::Ajouter(const std::string& jour,
                                                     const std::string& ligne) {
  // Once a day's file is full, later lines for that day return here without touching the disk.
  if (jour_plein_ == jour) return std::nullopt;
  const std::filesystem::path file = Fichier(jour);
  std::error_code error;
  std::filesystem::create_directories(dossier_, error);
  uintmax_t size = std::filesystem::file_size(file, error);
  if (error) size = 0;  // no file yet
  // The +1 counts the newline. With a cap of 100 and 95 bytes on disk, a 4-byte line fits (100),
  // but a 5-byte line does not and the truncation notice is written in its place.
  const bool full = size + ligne.size() + 1 > taille_maximale_;
  if (full) jour_plein_ = jour;
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out << (full ? std::string(kTronque) : ligne) << '\n';
  out.close();
  // A failure is reported only the first time for this object, whatever the day; later failures
  // return nothing.
  if (out || echec_signale_) return std::nullopt;
  echec_signale_ = true;
  return u"Le journal n'a pas pu être enregistré dans " + text::DecodeUtf8(file.string());
}

std::string JourCourant() { return MaintenantLocal("%Y-%m-%d"); }

}  // namespace qm::workflow
