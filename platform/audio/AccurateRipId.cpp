// The disc's AccurateRip identifiers, from its table of contents. Only audio tracks
// count in the sums and in the track count, numbered from 1 among themselves; offsets
// are sectors from the disc's sector 0 (a first track after a hidden one starts above
// 0); the lead-out is the disc's real one, after a closing data track. The CDDB id is
// the whole disc's, data tracks included, as CDDB counts them.
#include <cstdlib>

#include "platform/AccurateRip.h"
#include "platform/audio/DriveTable.h"

namespace qm::platform {

std::optional<AccurateRipDiscId> IdentifiantAccurateRip(uint32_t drive) {
  audio::DiscToc toc;
  int32_t error = 0;
  if (!audio::DriveTable::Instance().Toc(drive, toc, error)) return std::nullopt;
  AccurateRipDiscId id;
  for (const audio::TrackToc& track : toc.tracks) {
    if (!track.audio) continue;
    const auto offset = static_cast<uint32_t>(track.start);
    ++id.audio_tracks;
    id.id1 += offset;
    id.id2 += (offset > 0 ? offset : 1) * id.audio_tracks;
  }
  if (id.audio_tracks == 0) return std::nullopt;
  const auto leadout = static_cast<uint32_t>(toc.leadout);
  id.id1 += leadout;
  id.id2 += leadout * (id.audio_tracks + 1);
  id.cddb = static_cast<uint32_t>(std::strtoul(audio::CddbQueryArguments(toc).c_str(), nullptr, 16));
  return id;
}

std::vector<uint32_t> PistesAudio(uint32_t drive) {
  audio::DiscToc toc;
  int32_t error = 0;
  std::vector<uint32_t> audio;
  if (!audio::DriveTable::Instance().Toc(drive, toc, error)) return audio;
  for (size_t i = 0; i < toc.tracks.size(); ++i) {
    if (toc.tracks[i].audio) audio.push_back(static_cast<uint32_t>(i));
  }
  return audio;
}

}  // namespace qm::platform
