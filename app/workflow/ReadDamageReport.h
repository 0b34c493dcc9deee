// What the operator is told about a damaged disc: the ranges of each track that could
// not be read and were ripped as silence. A range is given as the disc's logical sectors
// (sector 0 is where a track starting at CDDB frame 150 starts) and as times mm:ss.ff
// counted from the track's start (ff in CD frames, 75 per second). The log, the grid, the
// status bar and the question asked before such a rip is sent name at most the first
// kPlagesMontrees ranges, with the count of the others; the report Temp/rapport_rip.txt
// lists them all.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/ReadDamage.h"

namespace qm::workflow {

struct PisteEndommagee {
  int numero = 0;      // track number, from 1
  uint32_t debut = 0;  // logical sector of the track's first sector
  std::vector<platform::DamagedRange> plages;  // logical sectors of the disc, in order
};

inline constexpr size_t kPlagesMontrees = 10;
inline constexpr size_t kToutes = std::numeric_limits<size_t>::max();

// The damaged tracks of the last rip from `drive`, whose ripped tracks had the disc's
// numbers `numeros` (from 1); each is numbered by its place among the ripped tracks.
std::vector<PisteEndommagee> LireDegats(uint32_t drive, const std::vector<int>& numeros);

// "00:01.00-00:01.15 (secteurs 75-89), 00:04.00-00:04.01 (secteur 300)": the first
// `montrees` ranges, each from its first damaged sector to the end of its last one, then
// " … et N autres" for those not shown.
std::u16string PlagesEnTemps(const PisteEndommagee& piste, size_t montrees = kPlagesMontrees);

// "Piste 2 : passages illisibles remplacés par du silence : 16 secteurs en 2 plages : …"
std::u16string LigneDegats(const PisteEndommagee& piste, size_t montrees = kPlagesMontrees);

// "Piste 2 : 3 secteurs lus seulement après de nouveaux essais", for the report.
std::u16string LigneRelus(int numero, uint32_t relus);

// The status bar after a rip with damaged tracks: their count, the disc's damaged sectors
// and ranges, and its first ranges.
std::u16string ResumeDegats(const std::vector<PisteEndommagee>& pistes, size_t tracks);

// The question before sending a rip with damaged tracks; No (the default) stops.
std::u16string QuestionEnvoiDegats(const std::vector<PisteEndommagee>& pistes);

}  // namespace qm::workflow
