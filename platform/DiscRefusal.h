// Why a drive gave no disc identification when the cause is the image itself: its
// CUE sheet or TOC file was refused (a data file missing or short, a line that does
// not parse).
#pragma once

#include <cstdint>
#include <string>

namespace qm::platform {

// The refusal of drive `drive`'s sheet, with its file and line ("disc.cue: line 3:
// ..."); empty when the drive's disc reads, or the drive is no such image.
std::string RefusFeuilleImage(uint32_t drive);

}  // namespace qm::platform
