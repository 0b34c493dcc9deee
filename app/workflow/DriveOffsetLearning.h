// The drive's read offset, found from the operator's ordinary discs. Each verified disc
// gives the drive offsets at which most of its tracks match a pressing (the offset set
// in config.ini plus the offset found); pressings differ from disc to disc, the drive's
// offset does not, so the value that two discs share is the drive's. It is proposed once
// (default No) and written into config.ini on Yes. What was learnt is kept per drive
// (vendor, model) in a small file beside config.ini.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/catalogue/WindowPorts.h"
#include "app/workflow/Dialogs.h"

namespace qm::workflow {

inline constexpr char kLearntOffsetsFileName[] = "decalages_lecteurs.txt";
// Discs remembered per drive, the latest kept.
inline constexpr size_t kMaxDiscsPerDrive = 50;

struct ModeleLecteur {
  std::string vendeur;
  std::string modele;
  auto operator<=>(const ModeleLecteur&) const = default;
};

// The drive offsets at which more than half of the disc's verified tracks match:
// `par_piste` holds, per track, the offsets (from the read) of its proving matches.
std::set<int32_t> DecalagesDuDisque(const std::vector<std::set<int32_t>>& par_piste,
                                    int32_t decalage_lecture);

class DecalagesAppris {
 public:
  // A missing, unreadable or malformed file reads as what could be read of it (lines
  // and sizes bounded).
  static DecalagesAppris Charger(const std::filesystem::path& file);
  bool Enregistrer(const std::filesystem::path& file) const;

  // What one disc (by its AccurateRip identifiers) says of the drive; a disc seen again
  // replaces what it said before.
  void AjouterDisque(const ModeleLecteur& lecteur, const std::string& disque, const std::set<int32_t>& decalages);
  // The offset that at least two discs share, the most shared one, unless `decalage_lecture`
  // is as shared, or it was proposed already.
  std::optional<int32_t> Proposition(const ModeleLecteur& lecteur, int32_t decalage_lecture) const;
  void MarquerProposee(const ModeleLecteur& lecteur, int32_t decalage);

 private:
  struct Disque {
    std::string id;
    std::set<int32_t> decalages;
  };
  struct Appris {
    std::vector<Disque> disques;  // oldest first
    std::set<int32_t> proposes;
  };
  std::map<ModeleLecteur, Appris> lecteurs_;
};

// After a physical drive's verified rip: learns from the disc, and proposes the drive's
// offset when two discs agree on one that differs from `decalage_lecture`.
void ApprendreDecalage(catalogue::Journal& journal, Dialogs& dialogs,
                       const std::filesystem::path& config_ini, const ModeleLecteur& lecteur,
                       const std::string& disque, const std::set<int32_t>& decalages_disque,
                       int32_t decalage_lecture);

}  // namespace qm::workflow
