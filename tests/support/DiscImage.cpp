/*
 * Builds test inputs from outside the engine: MakeDiscImage runs the qm_discimage tool and hands
 * back the CUE path, ScopedCdImages holds a colon-joined image list in QM_CD_IMAGES for its
 * lifetime, and CdWavHeader puts a fixed 44-byte PCM header in front of raw CD audio.
 */
#include "tests/support/DiscImage.h"

#include <stdexcept>

#include "tests/support/TestSupport.h"

namespace qm::test {

std::filesystem::path MakeDiscImage(const std::filesystem::path& dir, const std::string& name,
                                    const std::vector<std::string>& options) {
  const std::filesystem::path cue = dir / (name + ".cue");
  std::vector<std::string> argv = {BinPath("qm_discimage").string(), cue.string()};
  argv.insert(argv.end(), options.begin(), options.end());
  const ProcessResult result = RunProcess(argv);
  if (result.exit_code != 0) throw std::runtime_error("qm_discimage failed: " + result.err);
  return cue;
}

// Paths are joined with ':' in the given order, so {a.cue, b.cue} gives "a.cue:b.cue"; an empty
// list sets the variable to an empty string.
ScopedCdImages::ScopedCdImages(const std::vector<std::filesystem::path>& images) {
  std::string value;
  for (const auto& image : images) {
    if (!value.empty()) value += ':';
    value += image.string();
  }
  environment_.Set("QM_CD_IMAGES", value);
}

// The RIFF size is data_bytes + 36, the 44-byte header less the 8 bytes of "RIFF" and the size
// field itself; 176400 bytes per second is 44100 frames times a 4-byte block of two 16-bit
// samples.
std::string CdWavHeader(uint32_t data_bytes) {
  std::string header = "RIFF";
  auto put32 = [&header](uint32_t v) {
    for (int i = 0; i < 4; ++i) header += static_cast<char>(v >> (8 * i));
  };
  put32(data_bytes + 36);
  header += "WAVEfmt ";
  put32(16);
  header += std::string("\x01\x00\x02\x00", 4);
  put32(44100);
  put32(176400);
  header += std::string("\x04\x00\x10\x00", 4);
  header += "data";
  put32(data_bytes);
  return header;
}

}  // namespace qm::test
