// What the operator is told about a damaged disc: the ranges of each track that could
// not be read (and were ripped as silence), as times mm:ss.ff counted from the track's
// start (ff in CD frames, 75 per second), for the log, the grid, the status bar and the
// question asked before such a rip is sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ReadDamage.h"

namespace qm::workflow {

struct PisteEndommagee {
  int numero = 0;  // track number, from 1
  std::vector<platform::DamagedRange> plages;
};

// The damaged tracks of the last rip from `drive`, whose ripped tracks had the disc's
// numbers `numeros` (from 1); each is numbered by its place among the ripped tracks.
std::vector<PisteEndommagee> LireDegats(uint32_t drive, const std::vector<int>& numeros);

// "00:01.20-00:01.35, 00:03.00-00:03.01": each range from its first damaged sector to
// the end of its last one.
std::u16string PlagesEnTemps(const std::vector<platform::DamagedRange>& plages);

// "Piste 2 : passages illisibles remplacés par du silence : 00:01.20-00:01.35"
std::u16string LigneDegats(const PisteEndommagee& piste);

// The status bar after a rip with damaged tracks.
std::u16string ResumeDegats(size_t damaged, size_t tracks);

// The question before sending a rip with damaged tracks; No (the default) stops.
std::u16string QuestionEnvoiDegats(const std::vector<PisteEndommagee>& pistes);

}  // namespace qm::workflow
