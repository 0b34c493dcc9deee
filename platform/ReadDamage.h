// Sectors of a CD track that could not be read. A damaged sector never shortens a
// track: it is delivered as silence, and its place is recorded here, per drive and
// track, for the program to show the operator after the rip. Each new stream of a
// track starts its record afresh.
//
// Sectors are numbered as logical sectors of the disc: sector 0 is where a track that
// starts at CDDB frame 150 starts (frame = sector + 150). With a read offset, a range is
// where the silence lies in the track as delivered.
//
// Physical drives are read through libcdio-paranoia with its full checks; a sector that
// still cannot be read after the set number of retries counts as damaged, and one that
// read only after failed attempts is counted as retried. Disc images read as written,
// except the sectors that QM_CD_UNREADABLE lists (a test hook):
//   QM_CD_UNREADABLE="/path/disc.cue=1200-1210,3000;/path/other.cue=0-4"
// one entry per image (its path as written in QM_CD_IMAGES), entries separated by ";",
// each a list of sectors or inclusive ranges, logical sectors of the disc as above.
#pragma once

#include <cstdint>
#include <vector>

namespace qm::platform {

struct DamagedRange {
  uint32_t first = 0;  // logical sector of the disc
  uint32_t count = 0;
  bool operator==(const DamagedRange&) const = default;
};

struct TrackDamage {
  uint32_t track_start = 0;          // logical sector of the track's first sector
  std::vector<DamagedRange> ranges;  // in order, ranges that touch merged; empty when all read
  uint32_t retried = 0;              // sectors read whole only after failed reads
  bool operator==(const TrackDamage&) const = default;
};

// What the last stream of that track could not read.
TrackDamage SecteursIllisibles(uint32_t drive, uint32_t track);

// Retries per sector of a physical drive before it counts as damaged (default 20).
void SetReadRetries(int retries);

}  // namespace qm::platform
