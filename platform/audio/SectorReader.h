// Reads raw CD-DA sectors (2352 bytes, 16-bit little-endian stereo) of one track.
// CUE sheets and TOC files are read by the image reader of platform/audio/image/,
// other disc images (Nero) through libcdio; physical drives through libcdio-paranoia,
// which verifies and corrects what the drive returns, retrying a sector a bounded
// number of times before giving it up.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/DriveTable.h"

namespace qm::audio {

class SectorReader {
 public:
  virtual ~SectorReader() = default;
  // Reads `count` sectors from `lsn` on, in ascending order of calls. Returns how many
  // were read before the first one that could not be (`count` when all were); the
  // reader then stands after that unreadable sector.
  virtual uint32_t Read(int32_t lsn, uint32_t count, uint8_t* out) = 0;
};

// nullptr when the drive or image cannot be opened.
std::unique_ptr<SectorReader> OpenSectorReader(const DriveInfo& drive);

}  // namespace qm::audio
