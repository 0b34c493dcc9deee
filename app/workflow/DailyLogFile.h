// The program's log kept beyond the window: each line the window's log receives is
// appended to rapports/journal_<date>.txt beside config.ini, one file per day, so that
// what happened survives closing the program. A day's file stops growing at
// its maximum size (a last line says so); a file that cannot be written is said once
// in the window's log and never stops the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qm::workflow {

class JournalDuJour {
 public:
  static constexpr uintmax_t kTailleMaximale = 64ull << 20;

  // `dossier`: the folder of the day files (rapports/ beside config.ini).
  explicit JournalDuJour(std::filesystem::path dossier, uintmax_t taille_maximale = kTailleMaximale)
      : dossier_(std::move(dossier)), taille_maximale_(taille_maximale) {}

  // Appends `ligne` (UTF-8, without its end of line) to the file of `jour`
  // ("2026-12-13"). Returns the text to show in the window the first time the file
  // cannot be written, nothing otherwise.
  std::optional<std::u16string> Ajouter(const std::string& jour, const std::string& ligne);

  std::filesystem::path Fichier(const std::string& jour) const;

 private:
  std::filesystem::path dossier_;
  uintmax_t taille_maximale_;
  bool echec_signale_ = false;
  std::string jour_plein_;  // the day whose file reached its size
};

// "2026-12-13", local time, now.
std::string JourCourant();

}  // namespace qm::workflow
