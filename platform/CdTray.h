// The tray of a CD drive, opened and closed through libcdio. A disc image has no
// tray: both calls do nothing for it. Failures are not reported beyond the result.
#pragma once

#include <string>

namespace qm::platform {

// `drive` is the path that stands where a drive letter stood: a device such as
// /dev/sr0, or a disc image. True when the drive accepted the command.
bool OpenCdTray(const std::string& drive);
bool CloseCdTray(const std::string& drive);

}  // namespace qm::platform
