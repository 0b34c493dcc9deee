#include "platform/CdTray.h"

#include <cdio/cdio.h>

namespace qm::platform {
namespace {

// Only a device has a tray; an image file, a folder or a missing path does not.
bool IsDevice(const std::string& drive) {
  return !drive.empty() && cdio_is_device(drive.c_str(), DRIVER_DEVICE);
}

}  // namespace

bool OpenCdTray(const std::string& drive) {
  return IsDevice(drive) && cdio_eject_media_drive(drive.c_str()) == DRIVER_OP_SUCCESS;
}

bool CloseCdTray(const std::string& drive) {
  if (!IsDevice(drive)) return false;
  driver_id_t driver = DRIVER_DEVICE;
  return cdio_close_tray(drive.c_str(), &driver) == DRIVER_OP_SUCCESS;
}

}  // namespace qm::platform
