// The CD-Text of a disc through libcdio: the album's title and performer and each
// track's, as BASS_CD_GetID(drive, BASS_CDID_TEXT) hands them over.
#pragma once

#include <optional>
#include <string>

#include "platform/audio/DriveTable.h"

namespace qm::audio {

// "TITLE0=...", "PERFORMER0=..." (the album), then "TITLEn=...", "PERFORMERn=..." for
// each track n from 1 that has them, each followed by a NUL, the whole ended by a
// second NUL; UTF-8. Nothing when the disc has no CD-Text or the drive cannot be
// opened. A disc image's CUE sheet holds its CD-Text in TITLE and PERFORMER lines.
std::optional<std::string> ReadCdText(const DriveInfo& info, int32_t track_count);

}  // namespace qm::audio
