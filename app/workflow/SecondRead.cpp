/*
 * Decides whether a second read applies, turns its verdict into text, and rereads the unconfirmed
 * tracks, comparing each second read's CRC32 with the first.
 */
#include "app/workflow/SecondRead.h"

#include "common/IniFile.h"

namespace qm::workflow {

// Because of the evaluation order, a negative drive or a non-physical one returns false without
// loading config.ini.
bool DoubleLectureActive(const std::filesystem::path& config_ini, int drive) {
  return drive >= 0 && platform::LecteurPhysique(static_cast<uint32_t>(drive)) &&
         IniFile::Load(config_ini).ReadInteger("Param", "double_lecture", 1) != 0;
}

std::u16string TexteDeuxiemeLecture(DeuxiemeLecture lecture) {
  switch (lecture) {
    case DeuxiemeLecture::kIdentique:
      return u"identique à la 2e lecture";
    case DeuxiemeLecture::kDifferente:
      return u"lectures différentes";
    case DeuxiemeLecture::kImpossible:
      return u"2e lecture impossible";
    case DeuxiemeLecture::kAucune:
      break;
  }
  return {};
}

std::vector<DeuxiemeLecture> RelireNonConfirmees(
    uint32_t drive, const std::vector<uint32_t>& pistes,
    const std::vector<std::optional<platform::TrackChecksums>>& sommes,
    const std::vector<bool>& confirmee, const std::function<bool()>& stop) {
  // The result is sized by sommes, but the loop stops at the shortest of the three vectors, so
  // entries past pistes or confirmee stay kAucune.
  std::vector<DeuxiemeLecture> lectures(sommes.size(), DeuxiemeLecture::kAucune);
  for (size_t i = 0; i < sommes.size() && i < pistes.size() && i < confirmee.size(); ++i) {
    if (confirmee[i] || !sommes[i]) continue;
    if (stop && stop()) break;
    const auto again = platform::RelirePiste(drive, pistes[i], 0, stop);
    // A reread that failed because stop was asked ends the loop without marking that track
    // kImpossible.
    if (!again && stop && stop()) break;
    // Sectors lost on both reads are silence twice: equal bytes, yet not the disc's.
    const bool same = again && !again->lost && again->crc32 == sommes[i]->crc32;
    lectures[i] = !again  ? DeuxiemeLecture::kImpossible
                  : same ? DeuxiemeLecture::kIdentique
                         : DeuxiemeLecture::kDifferente;
  }
  return lectures;
}

}  // namespace qm::workflow
