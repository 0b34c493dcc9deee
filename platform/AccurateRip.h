// What the audio layer gives a verified rip: the AccurateRip checksums of every track,
// computed on the samples the track's stream delivered, at the read and at every offset
// within five sectors of it; the disc's AccurateRip identifiers from its table of
// contents; its audio tracks; a second read of a track; and the drive's read offset.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qm::platform {

// The offsets tried around the read, in samples either way: five sectors.
inline constexpr int32_t kOffsetWindow = 5 * 588;

struct TrackChecksums {
  uint32_t v1 = 0;
  uint32_t v2 = 0;
  // The v1 checksum of the track read `d` samples further on, at index d + kOffsetWindow
  // (d from -kOffsetWindow to +kOffsetWindow): 2 * kOffsetWindow + 1 values.
  std::vector<uint32_t> v1_decale;
  // The database's offset-finding checksum (the track's sector 450, its 588 samples
  // weighted 1 to 588) at the same offsets; empty for a track shorter than 451 sectors.
  std::vector<uint32_t> recherche_decalage;
  uint32_t crc32 = 0;  // of the track's bytes as delivered
  uint32_t peak = 0;   // the largest absolute sample value delivered, 0 to 32768

  uint32_t V1At(int32_t d) const { return v1_decale[static_cast<size_t>(d + kOffsetWindow)]; }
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

// The disc's audio tracks, numbered from 0 among all its tracks; empty without a disc.
std::vector<uint32_t> PistesAudio(uint32_t drive);

struct Relecture {
  uint32_t v2 = 0;     // the v2 checksum of the track read `offset` samples further on
  uint32_t crc32 = 0;  // of those bytes
  bool lost = false;   // some of them are silence for sectors the drive never gave
};

// Reads an audio track once more, `offset` samples further on than the rip did,
// leaving what the rip recorded of the track as it is; nothing when the track cannot
// be opened or its reading is ended early by `stop` (asked between blocks).
std::optional<Relecture> RelirePiste(uint32_t drive, uint32_t track, int32_t offset,
                                     const std::function<bool()>& stop = {});

// A physical drive (not a disc image): the one whose read offset and second reads count.
bool LecteurPhysique(uint32_t drive);

// The drive's read offset in samples: a track is read that many samples further on,
// across track boundaries, with silence before the disc's start and after its end. It
// applies to physical drives; disc images hold what was read already and are shifted
// only when `images_too` is set (tests).
void SetReadOffset(int32_t samples, bool images_too = false);

}  // namespace qm::platform
