// What the audio layer gives a verified rip: the AccurateRip checksums of every track,
// computed on the samples the track's stream delivered; the disc's AccurateRip
// identifiers from its table of contents; and the drive's read offset.
#pragma once

#include <cstdint>
#include <optional>

namespace qm::platform {

struct TrackChecksums {
  uint32_t v1 = 0;
  uint32_t v2 = 0;
};

// The checksums of the last stream of that track, once it delivered the whole track;
// nothing for a data track, a track not read to its end, or an unknown track.
std::optional<TrackChecksums> ChecksumsPiste(uint32_t drive, uint32_t track);

struct AccurateRipDiscId {
  uint32_t audio_tracks = 0;
  uint32_t id1 = 0;
  uint32_t id2 = 0;
  uint32_t cddb = 0;
};

// Nothing when the drive has no readable disc or no audio track.
std::optional<AccurateRipDiscId> IdentifiantAccurateRip(uint32_t drive);

// The drive's read offset in samples: a track is read that many samples further on,
// across track boundaries, with silence before the disc's start and after its end. It
// applies to physical drives; disc images hold what was read already and are shifted
// only when `images_too` is set (tests).
void SetReadOffset(int32_t samples, bool images_too = false);

}  // namespace qm::platform
