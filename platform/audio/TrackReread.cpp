// A second read of an audio track, outside any rip: to check a track the database
// cannot vouch for, and to compute the v2 checksum at an offset where a pressing was
// found. The stream it reads records nothing. Also whether a drive is a physical one.
#include "platform/AccurateRip.h"
#include "platform/audio/CdStream.h"
#include "platform/audio/DriveTable.h"
#include "platform/audio/TrackReadLog.h"

namespace qm::platform {

bool LecteurPhysique(uint32_t drive) {
  audio::DriveInfo info;
  return audio::DriveTable::Instance().Find(drive, info) && !info.IsImage();
}

std::optional<Relecture> RelirePiste(uint32_t drive, uint32_t track, int32_t offset,
                                     const std::function<bool()>& stop) {
  audio::DriveInfo info;
  audio::DiscToc toc;
  int32_t error = 0;
  if (!audio::DriveTable::Instance().Find(drive, info) ||
      !audio::DriveTable::Instance().Toc(drive, toc, error) || track >= toc.tracks.size() ||
      !toc.tracks[track].audio) {
    return std::nullopt;
  }
  auto reader = audio::OpenSectorReader(info);
  if (!reader) return std::nullopt;
  audio::TrackPlan plan = audio::PlanOf(
      toc, drive, track, audio::TrackReadLog::Instance().OffsetFor(info.IsImage()) + offset);
  plan.record = false;
  audio::CdStream stream(std::move(reader), plan);
  std::vector<uint8_t> block(75 * audio::kSectorBytes);
  while (stream.Active()) {
    if (stop && stop()) return std::nullopt;
    if (stream.Read(block.data(), static_cast<uint32_t>(block.size())) < 0) return std::nullopt;
  }
  if (!stream.Complete()) return std::nullopt;
  const TrackChecksums sums = stream.Checksums();
  return Relecture{sums.v2, sums.crc32, stream.LostSectors()};
}

}  // namespace qm::platform
