// cdrdao TOC files: CD_DA, CD_ROM and CD_ROM_XA discs; TRACK in AUDIO and the data
// modes; FILE/AUDIOFILE with start and length (samples or MSF, "#n" a byte offset,
// SWAP for little-endian raw files), DATAFILE, SILENCE, ZERO, START, PREGAP, INDEX;
// COPY, PRE_EMPHASIS and FOUR_CHANNEL_AUDIO; ISRC, CATALOG; CD_TEXT blocks with their
// LANGUAGE_MAP (titles, performers and songwriters are read, other items skipped).
//
// As cdrdao reads them: each track is its statements' data end to end, padded to a
// whole sector; raw audio files hold big-endian samples, WAV files ("*.wav")
// little-endian ones; START gives the pregap's length (index 1's place in the
// track), INDEX positions count from index 1.
#pragma once

#include <string_view>

#include "platform/audio/image/DataFiles.h"
#include "platform/audio/image/DiscImage.h"

namespace qm::audio {

// Throws SheetError naming the line at fault.
DiscImage ParseToc(std::string_view text, DataFiles& files);

}  // namespace qm::audio
