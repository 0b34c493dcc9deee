// The AccurateRip v1 and v2 checksums of one track, fed with the track's bytes as its
// stream delivers them (16-bit stereo, one 32-bit little-endian word per sample). The
// disc's first track skips its first 2939 samples and its last audio track leaves out
// its last 2940; the multiplier counts every sample from 1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/AccurateRip.h"

namespace qm::audio {

class AccurateRipSum {
 public:
  AccurateRipSum(uint64_t track_samples, bool first_track, bool last_track);

  void Feed(const uint8_t* bytes, size_t length);
  bool Complete() const { return multiplier_ > total_; }
  platform::TrackChecksums Result() const { return {v1_, v2_}; }

 private:
  void Add(uint32_t sample);

  uint64_t total_;
  uint64_t first_counted_;
  uint64_t last_counted_;
  uint64_t multiplier_ = 1;
  uint32_t v1_ = 0;
  uint32_t v2_ = 0;
  uint8_t pending_[4] = {};
  size_t pending_length_ = 0;
};

}  // namespace qm::audio
