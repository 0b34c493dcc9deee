#include "platform/audio/AccurateRipSum.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qm::audio {
namespace {

constexpr uint64_t kSkippedSamples = 5 * 588;

// One sample: a little-endian 32-bit word.
uint32_t Word(const uint8_t* b) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t word;
    std::memcpy(&word, b, sizeof word);
    return word;
  }
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

}  // namespace

AccurateRipSum::AccurateRipSum(uint64_t track_samples, bool first_track, bool last_track)
    : total_(track_samples),
      first_counted_(first_track ? kSkippedSamples : 1),
      last_counted_(last_track ? (track_samples > kSkippedSamples ? track_samples - kSkippedSamples : 0)
                               : track_samples) {}

void AccurateRipSum::Add(uint32_t sample) {
  if (multiplier_ >= first_counted_ && multiplier_ <= last_counted_) {
    const uint64_t product = uint64_t{sample} * multiplier_;
    v1_ += static_cast<uint32_t>(product);
    v2_ += static_cast<uint32_t>(product) + static_cast<uint32_t>(product >> 32);
  }
  ++multiplier_;
}

void AccurateRipSum::Feed(const uint8_t* bytes, size_t length) {
  size_t at = 0;
  if (pending_length_ > 0) {  // the end of a sample a former block cut in two
    at = std::min(sizeof pending_ - pending_length_, length);
    std::memcpy(pending_ + pending_length_, bytes, at);
    pending_length_ += at;
    if (pending_length_ < sizeof pending_) return;
    Add(Word(pending_));
    pending_length_ = 0;
  }
  const size_t words = (length - at) / 4;
  // Samples outside the counted span only move the multiplier; the span itself runs
  // through a loop without a test per sample.
  size_t i = 0;
  for (; i < words && multiplier_ < first_counted_; ++i) ++multiplier_;
  const uint64_t room = last_counted_ >= multiplier_ ? last_counted_ - multiplier_ + 1 : 0;
  const size_t counted = static_cast<size_t>(std::min<uint64_t>(room, words - i));
  // 32-bit multiplier arithmetic (no track holds 2^32 samples) lets the compiler run
  // this loop on vector registers.
  uint32_t v1 = v1_;
  uint32_t v2 = v2_;
  auto multiplier = static_cast<uint32_t>(multiplier_);
  const uint8_t* words_start = bytes + at + 4 * i;
  for (size_t k = 0; k < counted; ++k) {
    const uint64_t product = uint64_t{Word(words_start + 4 * k)} * (multiplier + static_cast<uint32_t>(k));
    v1 += static_cast<uint32_t>(product);
    v2 += static_cast<uint32_t>(product) + static_cast<uint32_t>(product >> 32);
  }
  i += counted;
  v1_ = v1;
  v2_ = v2;
  multiplier_ += counted + (words - i);
  at += 4 * words;
  // Less than a sample is left, and nothing is pending (the loop above emptied it).
  if (at < length) {
    pending_length_ = length - at;
    std::memcpy(pending_, bytes + at, pending_length_);
  }
}

}  // namespace qm::audio
