// The sector reader of a disc image described by a CUE sheet or a TOC file. The
// sectors QM_CD_UNREADABLE lists for the image read as lost.
#pragma once

#include <memory>

#include "platform/audio/DriveTable.h"
#include "platform/audio/SectorReader.h"

namespace qm::audio {

// nullptr when the sheet is refused or a data file cannot be opened.
std::unique_ptr<SectorReader> OpenSheetImageReader(const DriveInfo& drive);

}  // namespace qm::audio
