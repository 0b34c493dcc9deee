// Sectors of a CD track that could not be read. A damaged sector never shortens a
// track: it is delivered as silence, and its place is recorded here, per drive and
// track, for the program to show the operator after the rip. Each new stream of a
// track starts its record afresh.
//
// Physical drives are read through libcdio-paranoia with its full checks; a sector it
// still cannot read after the set number of retries counts as damaged. Disc images
// read as written, except the sectors that QM_CD_UNREADABLE lists (a test hook):
//   QM_CD_UNREADABLE="/path/disc.cue=1200-1210,3000;/path/other.cue=0-4"
// one entry per image (its path as written in QM_CD_IMAGES), entries separated by ";",
// each a list of sectors or inclusive ranges numbered as in the disc's table of
// contents (logical sectors: sector 0 is where a track at CDDB frame 150 starts).
#pragma once

#include <cstdint>
#include <vector>

namespace qm::platform {

struct DamagedRange {
  uint32_t first = 0;  // sectors counted from the track's first sector
  uint32_t count = 0;
  bool operator==(const DamagedRange&) const = default;
};

// The damaged ranges of the last stream of that track, in order; empty when all read.
std::vector<DamagedRange> SecteursIllisibles(uint32_t drive, uint32_t track);

// Retries per sector of a physical drive before it counts as damaged (default 20).
void SetReadRetries(int retries);

}  // namespace qm::platform
