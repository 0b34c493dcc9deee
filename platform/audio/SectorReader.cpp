/*
 * Picks a reader by source: sheet images are checked before any libcdio handle is opened, other
 * images go through libcdio, and drives through paranoia.
 */
#include "platform/audio/SectorReader.h"

#include "platform/audio/ImageSectorReader.h"
#include "platform/audio/ParanoiaModule.h"
#include "platform/audio/TrackReadLog.h"
#include "platform/audio/UnreadableSectors.h"
#include "platform/audio/image/SheetImage.h"
#include "platform/audio/image/SheetSectorReader.h"

namespace qm::audio {

std::unique_ptr<SectorReader> OpenSectorReader(const DriveInfo& drive) {
  if (drive.IsImage() && IsSheetImage(drive.path)) return OpenSheetImageReader(drive);
  CdioHandle cd = OpenDrive(drive);
  if (!cd) return nullptr;
  if (drive.IsImage()) {
    return std::make_unique<CdioImageSectorReader>(std::move(cd), UnreadableSectors::ForImage(drive.path));
  }
  // The retry count is taken from the log once, when the reader opens; a later change does not
  // reach this reader.
  return OpenParanoiaReader(std::move(cd), TrackReadLog::Instance().retries());
}

}  // namespace qm::audio
