// The disc's AccurateRip identifiers, from its table of contents: offsets counted from
// the first track's start, the lead-out included; a data track last counts in the sums
// and the CDDB id but not in the audio track count.
#include <cstdlib>

#include "platform/AccurateRip.h"
#include "platform/audio/DriveTable.h"

namespace qm::platform {

std::optional<AccurateRipDiscId> IdentifiantAccurateRip(uint32_t drive) {
  audio::DiscToc toc;
  int32_t error = 0;
  if (!audio::DriveTable::Instance().Toc(drive, toc, error) || toc.tracks.empty()) {
    return std::nullopt;
  }
  AccurateRipDiscId id;
  const int32_t origin = toc.tracks.front().start;
  uint32_t number = 1;
  for (const audio::TrackToc& track : toc.tracks) {
    const auto offset = static_cast<uint32_t>(track.start - origin);
    id.id1 += offset;
    id.id2 += (offset > 0 ? offset : 1) * number++;
    id.audio_tracks += track.audio ? 1 : 0;
  }
  const auto leadout = static_cast<uint32_t>(toc.leadout - origin);
  id.id1 += leadout;
  id.id2 += leadout * number;
  id.cddb = static_cast<uint32_t>(std::strtoul(audio::CddbQueryArguments(toc).c_str(), nullptr, 16));
  if (id.audio_tracks == 0) return std::nullopt;
  return id;
}

}  // namespace qm::platform
