/*
 * Hands the drive table's reason for refusing an image's sheet to the platform layer.
 */
#include "platform/DiscRefusal.h"

#include "platform/audio/DriveTable.h"

namespace qm::platform {

std::string RefusFeuilleImage(uint32_t drive) {
  return audio::DriveTable::Instance().SheetRefusal(drive);
}

}  // namespace qm::platform
