// Disc images described by CUE sheets (.cue) and cdrdao TOC files (.toc): reading
// the sheet into a DiscImage, and the disc's table of contents.
#pragma once

#include <optional>
#include <string>

#include "platform/audio/DiscToc.h"
#include "platform/audio/image/DiscImage.h"

namespace qm::audio {

// Whether `path` names a CUE sheet or a TOC file (its extension, in any case).
bool IsSheetImage(const std::string& path);

struct LoadedSheet {
  std::optional<DiscImage> image;
  std::string error;  // why the sheet was refused: "disc.cue: line 3: ...", or its file
};

// Reads the sheet (at most 1 MiB) and checks that every data file it names is there.
LoadedSheet LoadSheetImage(const std::string& path);

// The table of contents: each track from its index 1 to the next one's (or the lead-out).
DiscToc TocOfImage(const DiscImage& image);

}  // namespace qm::audio
