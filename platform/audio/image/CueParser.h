// CUE sheets: FILE (BINARY, MOTOROLA byte-swapped, WAVE), TRACK in audio and data
// modes, INDEX, PREGAP and POSTGAP (silence not in the files), FLAGS, ISRC, CATALOG,
// TITLE, PERFORMER and SONGWRITER as CD-Text; REM and other CD-Text lines ignored.
//
// The files follow each other on the disc. INDEX positions count sectors from the
// start of the current file, in the sector size of the track they mark. What lies
// before a track's first index belongs to the track before it, and what lies before
// track 1's index 1 is its pregap, from sector 0 on; a file ending inside a sector
// is padded with silence.
#pragma once

#include <string_view>

#include "platform/audio/image/DataFiles.h"
#include "platform/audio/image/DiscImage.h"

namespace qm::audio {

// Throws SheetError naming the line at fault.
DiscImage ParseCue(std::string_view text, DataFiles& files);

}  // namespace qm::audio
