// The peak level of a track: the largest absolute value of its 16-bit samples (either
// channel), fed with the track's bytes as they are delivered, in blocks of any length.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace qm::audio {

class PeakLevel {
 public:
  void Feed(const uint8_t* bytes, size_t length) {
    size_t at = 0;
    if (has_low_byte_ && length > 0) {  // a sample a former block cut in two
      Take(low_byte_, bytes[0]);
      has_low_byte_ = false;
      at = 1;
    }
    for (; at + 1 < length; at += 2) Take(bytes[at], bytes[at + 1]);
    if (at < length) {
      low_byte_ = bytes[at];
      has_low_byte_ = true;
    }
  }
  // 0 to 32768 (a sample at -32768).
  uint32_t Peak() const { return peak_; }

 private:
  void Take(uint8_t low, uint8_t high) {
    const auto sample = static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
    const int32_t magnitude = sample < 0 ? -int32_t{sample} : int32_t{sample};
    peak_ = std::max(peak_, static_cast<uint32_t>(magnitude));
  }

  uint32_t peak_ = 0;
  uint8_t low_byte_ = 0;
  bool has_low_byte_ = false;
};

}  // namespace qm::audio
