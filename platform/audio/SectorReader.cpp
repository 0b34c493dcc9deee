#include "platform/audio/SectorReader.h"

#include "platform/audio/ImageSectorReader.h"
#include "platform/audio/ParanoiaSectorReader.h"
#include "platform/audio/TrackReadLog.h"

namespace qm::audio {

std::unique_ptr<SectorReader> OpenSectorReader(const DriveInfo& drive) {
  CdioHandle cd = OpenDrive(drive);
  if (!cd) return nullptr;
  if (drive.IsImage()) {
    return std::make_unique<ImageSectorReader>(std::move(cd), UnreadableSectors::ForImage(drive.path));
  }
  return ParanoiaSectorReader::Open(std::move(cd), TrackReadLog::Instance().retries());
}

}  // namespace qm::audio
