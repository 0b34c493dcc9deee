// cdrdao TOC images. A TOC file names its data files (FILE, AUDIOFILE, DATAFILE)
// usually relative to its own folder, as cdrdao writes them, but libcdio resolves
// such names against the process's working folder. The image is therefore opened
// from a copy of the TOC whose relative data file names are made absolute.
#pragma once

#include <cdio/cdio.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace qm::audio {

// The TOC text with every relative data file name prefixed by `folder`; quoted
// strings elsewhere (CD-TEXT) and comments are left as they are.
std::string TocWithAbsoluteFileNames(std::string_view toc, const std::filesystem::path& folder);

// Opens the TOC image at `path` through libcdio; nullptr when it cannot be read.
CdIo_t* OpenTocImage(const std::string& path);

}  // namespace qm::audio
