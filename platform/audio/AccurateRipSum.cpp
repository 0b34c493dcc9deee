#include "platform/audio/AccurateRipSum.h"

#include <algorithm>

namespace qm::audio {
namespace {

constexpr uint64_t kSkippedSamples = 5 * 588;

uint32_t Word(const uint8_t* b) {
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
  while (pending_length_ > 0 && at < length) {
    pending_[pending_length_++] = bytes[at++];
    if (pending_length_ == 4) {
      Add(Word(pending_));
      pending_length_ = 0;
    }
  }
  const size_t words = (length - at) / 4;
  // Samples outside the counted span only move the multiplier; the span itself runs
  // through a loop without a test per sample.
  size_t i = 0;
  for (; i < words && multiplier_ < first_counted_; ++i) ++multiplier_;
  const uint64_t room = last_counted_ >= multiplier_ ? last_counted_ - multiplier_ + 1 : 0;
  const size_t counted = static_cast<size_t>(std::min<uint64_t>(room, words - i));
  uint32_t v1 = v1_;
  uint32_t v2 = v2_;
  uint64_t multiplier = multiplier_;
  for (size_t end = i + counted; i < end; ++i, ++multiplier) {
    const uint64_t product = uint64_t{Word(bytes + at + 4 * i)} * multiplier;
    v1 += static_cast<uint32_t>(product);
    v2 += static_cast<uint32_t>(product) + static_cast<uint32_t>(product >> 32);
  }
  v1_ = v1;
  v2_ = v2;
  multiplier_ = multiplier + (words - i);
  at += 4 * words;
  while (at < length) pending_[pending_length_++] = bytes[at++];
}

}  // namespace qm::audio
