/*
 * Makes a disc image whose audio is deterministic noise and puts it in the seam's drive.
 * MakeSeamDiscImage builds the cue and bin with MakeDiscImage, then overwrites the bin in place.
 * SeamDisc sets QM_DRIVE_SEAM to the cue through its ScopedEnvironment, then scans the audio
 * layer's drives for the seam's device name. The variable gets its former value back when the
 * object goes away.
 */
#include "tests/support/SeamDisc.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>

#include "tests/support/TestSupport.h"

namespace qm::test {
namespace {

// Writes `bytes` of audio whose channels wander: each one's speed takes random steps
// and slowly calms down. Written in blocks: a 74-minute disc is 783 MB.
void WriteSmoothNoise(const std::filesystem::path& path, uintmax_t bytes) {
  // A fixed seed, so every image of a given size holds the same bytes on every run.
  std::mt19937 random(24);
  std::normal_distribution<double> step(0.0, 60.0);
  double level[2] = {0, 0};
  double speed[2] = {0, 0};
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block(1 << 20, '\0');
  for (uintmax_t written = 0; written < bytes;) {
    const size_t size = static_cast<size_t>(std::min<uintmax_t>(block.size(), bytes - written));
    // Each 4-byte frame holds two 16-bit samples, low byte first. Each frame, speed decays by 0.98
    // and level by 0.999, and level is held within ±30000.
    for (size_t at = 0; at + 4 <= size; at += 4) {
      for (int channel = 0; channel < 2; ++channel) {
        speed[channel] = 0.98 * speed[channel] + step(random);
        level[channel] = std::clamp(0.999 * level[channel] + speed[channel], -30000.0, 30000.0);
        const auto sample = static_cast<int16_t>(level[channel]);
        block[at + 2 * channel] = static_cast<char>(sample & 0xFF);
        block[at + 2 * channel + 1] = static_cast<char>((sample >> 8) & 0xFF);
      }
    }
    out.write(block.data(), static_cast<std::streamsize>(size));
    written += size;
  }
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

std::string SeamDevice(size_t index) { return "/dev/qm-seam" + std::to_string(index); }

std::filesystem::path MakeSeamDiscImage(const std::filesystem::path& dir, const std::string& name,
                                        const std::vector<std::string>& options) {
  const auto cue = MakeDiscImage(dir, name, options);
  const auto bin = dir / (name + ".bin");
  // The noise keeps the bin's byte count, so every offset the cue gives still falls inside the
  // file.
  WriteSmoothNoise(bin, std::filesystem::file_size(bin));
  return cue;
}

SeamDisc::SeamDisc(const std::filesystem::path& dir, const std::vector<std::string>& options)
    : cue_(MakeSeamDiscImage(dir, "seam", options)) {
  // Set before the drives are scanned. With no rules, the value is just the cue path, a single
  // entry with no rules.
  SetRules("");
  BASS_CD_INFO info{};
  while (BASS_CD_GetInfo(drive_, &info) && std::string(info.path) != SeamDevice(0)) ++drive_;
  if (std::string(info.path) != SeamDevice(0)) {
    throw std::runtime_error("no seam drive: run with the drive seam preloaded (LD_PRELOAD)");
  }
}

void SeamDisc::SetRules(const std::string& rules) {
  environment_.Set("QM_DRIVE_SEAM", cue_.string() + (rules.empty() ? "" : "|" + rules));
}

std::string SeamDisc::Bin() const {
  std::filesystem::path bin = cue_;
  return ReadFile(bin.replace_extension(".bin"));
}

}  // namespace qm::test
