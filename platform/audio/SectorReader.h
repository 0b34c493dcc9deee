// Reads raw CD-DA sectors (2352 bytes, 16-bit little-endian stereo) of a disc.
// CUE sheets and TOC files are read by the image reader of platform/audio/image/,
// other disc images (Nero) through libcdio; physical drives through libcdio-paranoia,
// which verifies and corrects what the drive returns, retrying a sector a bounded
// number of times before giving it up.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/DriveTable.h"

namespace qm::audio {

// What became of the sectors of one read.
struct SectorReadReport {
  std::vector<int32_t> lost;  // the sectors that could not be read, in ascending order
  uint32_t retried = 0;       // sectors read whole only after a read error
};

class SectorReader {
 public:
  virtual ~SectorReader() = default;
  // Reads `count` sectors from `lsn` on into `out`, every one of them: a sector that
  // cannot be read is delivered as silence and reported lost. Reads in ascending order
  // are the fast path.
  virtual SectorReadReport Read(int32_t lsn, uint32_t count, uint8_t* out) = 0;
};

// nullptr when the drive or image cannot be opened.
std::unique_ptr<SectorReader> OpenSectorReader(const DriveInfo& drive);

}  // namespace qm::audio
