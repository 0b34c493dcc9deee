// Disc images for tests, written by the qm_discimage tool of build/bin. The test
// programs that use them depend on that tool in their CMakeLists.txt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace qm::test {

inline constexpr unsigned kSectorBytes = 2352;

// The 44-byte header of a WAV file holding `data_bytes` of CD audio (44100 Hz, 16-bit
// stereo PCM), as the engine writes it and as independent tools read it.
std::string CdWavHeader(uint32_t data_bytes);

// Writes dir/name.cue and dir/name.bin with qm_discimage's options (for example
// {"--seconds", "2,1.5"} or {"--sectors", "300,451", "--data", "2"}) and returns
// the CUE path. Throws std::runtime_error when the tool fails.
std::filesystem::path MakeDiscImage(const std::filesystem::path& dir, const std::string& name,
                                    const std::vector<std::string>& options);

// Sets QM_CD_IMAGES to the given images (in drive order) for the object's life,
// and restores the former value afterwards.
class ScopedCdImages {
 public:
  explicit ScopedCdImages(const std::vector<std::filesystem::path>& images);

 private:
  ScopedEnvironment environment_;
};

}  // namespace qm::test
