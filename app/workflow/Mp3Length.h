// The length of an MP3 file in samples, counted from its MPEG audio frames (layer III,
// MPEG 1, 2 and 2.5): after a leading ID3v2 tag, frame after frame until the data stops
// being one. A frame cut off by the end of the file is not counted, nor is the Xing or
// Info frame that an encoder puts first to describe the stream. The file is untrusted:
// only frame headers are read, one at a time, and nothing is sized from them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace qm::workflow {

// Nothing when the file cannot be read; 0 when it holds no frame.
std::optional<uint64_t> EchantillonsMp3(const std::filesystem::path& file);

}  // namespace qm::workflow
