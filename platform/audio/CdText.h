// The CD-Text of a disc: from a drive or a Nero image through libcdio, from a CUE
// sheet or TOC file through its own reader, as BASS_CD_GetID(drive, BASS_CDID_TEXT)
// hands it over.
#pragma once

#include <optional>
#include <string>

#include "platform/audio/DriveTable.h"

namespace qm::audio {

// "TITLE0=...", "PERFORMER0=...", "SONGWRITER0=..." (the album), then "TITLEn=...",
// "PERFORMERn=...", "SONGWRITERn=..." for each track n from 1 that has them, each
// followed by a NUL, the whole ended by a second NUL; UTF-8. Nothing when the disc has
// no CD-Text or the drive cannot be opened. A CUE sheet holds its CD-Text in TITLE,
// PERFORMER and SONGWRITER lines, a TOC file in CD_TEXT blocks.
std::optional<std::string> ReadCdText(const DriveInfo& info, int32_t track_count);

}  // namespace qm::audio
