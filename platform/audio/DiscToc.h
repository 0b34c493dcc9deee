// The table of contents of a disc, as the CD functions need it, and the disc
// identifications computed from it (CDDB query arguments, MusicBrainz disc id).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::audio {

inline constexpr uint32_t kSectorBytes = 2352;   // one CD-DA frame: 588 stereo 16-bit samples
inline constexpr int32_t kPregapFrames = 150;    // the 2-second lead-in before LBA 0
inline constexpr int32_t kFramesPerSecond = 75;

struct TrackToc {
  int32_t start = 0;     // first sector (LBA)
  uint32_t sectors = 0;  // up to the next track's start or the lead-out
  bool audio = true;
};

struct DiscToc {
  int32_t first_track = 1;  // number of tracks[0]
  std::vector<TrackToc> tracks;
  int32_t leadout = 0;  // LBA of the lead-out
};

// "discid ntracks offset1 ... offsetN seconds": the disc id of the CDDB rule, the
// track count, each track's start in frames counted from the lead-in (LBA + 150)
// and the disc's length in whole seconds up to the lead-out (LBA + 150).
std::string CddbQueryArguments(const DiscToc& toc);

// The MusicBrainz disc id: 28 characters, the Base64 (with "." "_" "-" for "+" "/" "=")
// of the SHA-1 of the first track number, the last audio track's number, and the
// lead-out and track offsets in frames from the lead-in. Data tracks before or among
// the audio tracks count; the data tracks after the last audio track (enhanced CD) are
// left out, the lead-out then being the start of the first of them less 11400 frames.
// Empty for a disc without audio tracks.
std::string MusicBrainzDiscId(const DiscToc& toc);

}  // namespace qm::audio
