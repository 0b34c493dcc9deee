// AccurateRip figures computed independently of the program, for the tests to compare
// with: track checksums by whipper's `accuraterip-checksum` (Debian's whipper package),
// and the offset-finding checksum as the database states it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/DiscImage.h"
#include "tests/support/TestSupport.h"

namespace qm::test {

// The v1 or v2 checksum (`version`: "--accuraterip-v1" or "--accuraterip-v2") of the
// WAV file `wav`, track `number` of `tracks`.
inline uint32_t WhipperChecksum(const std::filesystem::path& wav, int number, int tracks,
                                const char* version) {
  const ProcessResult r = RunProcess(
      {"accuraterip-checksum", version, wav.string(), std::to_string(number), std::to_string(tracks)});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return static_cast<uint32_t>(std::strtoul(r.out.c_str(), nullptr, 16));
}

// The same for CD audio bytes, written as a WAV file into `dir` first.
inline uint32_t WhipperChecksumOfBytes(const std::filesystem::path& dir, const std::string& audio,
                                       int number, int tracks, const char* version) {
  const auto wav = dir / "whipper-input.wav";
  WriteFile(wav, CdWavHeader(static_cast<uint32_t>(audio.size())) + audio);
  return WhipperChecksum(wav, number, tracks, version);
}

// The offset-finding checksum: the track's sector 450 (from 0), its 588 samples weighted
// 1 to 588, summed mod 2^32; 0 for a track without that sector.
inline uint32_t Frame450(const std::string& track) {
  uint32_t sum = 0;
  if (track.size() < 451 * 588 * 4) return sum;
  for (uint32_t k = 0; k < 588; ++k) {
    const size_t at = (450 * 588 + size_t{k}) * 4;
    uint32_t sample = 0;
    for (int b = 3; b >= 0; --b) sample = sample << 8 | static_cast<uint8_t>(track[at + static_cast<size_t>(b)]);
    sum += sample * (k + 1);
  }
  return sum;
}

}  // namespace qm::test
