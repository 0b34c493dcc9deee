/*
 * Computes a track's AccurateRip sums in one pass. Feed splits incoming bytes into 32-bit samples
 * and holds a sample split between blocks in pending_. It adds each sample either through AddOne,
 * which stores the running sums P0 and P1 into every window holding that position, or in a plain
 * run between windows. The constructor lays the windows out once, the span's two ends first and
 * then sector 450, and Result reads every offset back from them after the last sample.
 */
#include "platform/audio/AccurateRipSum.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qm::audio {
namespace {

constexpr int64_t kWindow = platform::kOffsetWindow;
// Five frames of 588 samples: the first track starts counting at position 2940, and the last stops
// 2940 before its end.
constexpr int64_t kSkippedSamples = 5 * 588;
constexpr int64_t kFrameSamples = 588;
constexpr int64_t kFrame450Start = 450 * kFrameSamples;  // position before the sector's first sample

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

// Example: a first track of 300000 samples counts positions 2940 to 297060. Since 300000 reaches
// 265188 (450·588 + 588), it also keeps the sector 450 window. next_ starts at 1 - kOffsetWindow,
// so the samples read before the track are summed too.
AccurateRipSum::AccurateRipSum(uint64_t track_samples, bool first_track, bool last_track)
    : next_(1 - kWindow),
      last_(static_cast<int64_t>(track_samples) + kWindow),
      first_counted_(first_track ? kSkippedSamples : 1),
      last_counted_(last_track ? static_cast<int64_t>(track_samples) - kSkippedSamples
                               : static_cast<int64_t>(track_samples)),
      has_frame450_(static_cast<int64_t>(track_samples) >= kFrame450Start + kFrameSamples) {
  // The counted span is empty when the track is too short for its skipped samples (a disc's only
  // audio track under 5880 samples, say). Then no span windows are made, and Result leaves
  // v1_decale at 0.
  if (first_counted_ <= last_counted_) {
    AddWindow(first_counted_ - 1 - kWindow, first_counted_ - 1 + kWindow);
    AddWindow(last_counted_ - kWindow, last_counted_ + kWindow);
  }
  if (has_frame450_) AddWindow(kFrame450Start - kWindow, kFrame450Start + kFrameSamples + kWindow);
  Record();  // the sums before the first sample are 0
}

void AccurateRipSum::AddWindow(int64_t first, int64_t last) {
  Window window;
  window.first = first;
  window.p0.resize(static_cast<size_t>(last - first + 1));
  window.p1.resize(window.p0.size());
  windows_.push_back(std::move(window));
}

// Keeps the sums up to the position just added where a window wants them.
void AccurateRipSum::Record() {
  // x is the position of the last sample added. The constructor's call gives x = -kOffsetWindow,
  // which the first window holds for a track other than the disc's first.
  const int64_t x = next_ - 1;
  for (Window& window : windows_) {
    if (!window.Holds(x)) continue;
    const auto at = static_cast<size_t>(x - window.first);
    window.p0[at] = p0_;
    window.p1[at] = p1_;
  }
}

void AccurateRipSum::AddOne(uint32_t sample) {
  // Positions before the track are negative: their 32-bit form gives the product mod 2^32.
  const uint64_t product = uint64_t{sample} * static_cast<uint32_t>(next_);
  p0_ += sample;
  p1_ += static_cast<uint32_t>(product);
  // Unlike p1, v2 also adds the product's high 32 bits, and only for positions inside the counted
  // span.
  if (next_ >= first_counted_ && next_ <= last_counted_) {
    v2_ += static_cast<uint32_t>(product) + static_cast<uint32_t>(product >> 32);
  }
  ++next_;
  Record();
}

int64_t AccurateRipSum::PlainRunEnd() const {
  // Before the counted span every sample goes through AddOne; returning next_ - 1 means no run.
  if (next_ < first_counted_) return next_ - 1;
  int64_t end = std::min(last_counted_, last_);
  for (const Window& window : windows_) {
    if (window.Holds(next_)) return next_ - 1;
    // A later window caps the run just before its first position, so no position that needs a
    // record is summed in a run.
    if (window.first > next_) end = std::min(end, window.first - 1);
  }
  return end;
}

void AccurateRipSum::Feed(const uint8_t* bytes, size_t length) {
  size_t at = 0;
  if (pending_length_ > 0) {  // the end of a sample a former block cut in two
    at = std::min(sizeof pending_ - pending_length_, length);
    std::memcpy(pending_ + pending_length_, bytes, at);
    pending_length_ += at;
    if (pending_length_ < sizeof pending_) return;
    if (next_ <= last_) AddOne(Word(pending_));
    pending_length_ = 0;
  }
  const size_t words = (length - at) / 4;
  const uint8_t* start = bytes + at;
  size_t i = 0;
  while (i < words && next_ <= last_) {
    const int64_t end = PlainRunEnd();
    // The sample at next_ needs a record or lies outside the counted span, so it is added alone.
    if (end < next_) {
      AddOne(Word(start + 4 * i));
      ++i;
      continue;
    }
    // A run that needs no record: plain sums on 32-bit multipliers (no track holds 2^32
    // samples), which the compiler runs on vector registers.
    const size_t run = static_cast<size_t>(std::min<int64_t>(end - next_ + 1, static_cast<int64_t>(words - i)));
    uint32_t p0 = p0_;
    uint32_t p1 = p1_;
    uint32_t v2 = v2_;
    const auto multiplier = static_cast<uint32_t>(next_);
    const uint8_t* run_start = start + 4 * i;
    for (size_t k = 0; k < run; ++k) {
      const uint32_t sample = Word(run_start + 4 * k);
      const uint64_t product = uint64_t{sample} * (multiplier + static_cast<uint32_t>(k));
      p0 += sample;
      p1 += static_cast<uint32_t>(product);
      v2 += static_cast<uint32_t>(product) + static_cast<uint32_t>(product >> 32);
    }
    p0_ = p0;
    p1_ = p1;
    v2_ = v2;
    next_ += static_cast<int64_t>(run);
    i += run;
  }
  at += 4 * words;
  // Less than a sample is left, and nothing is pending (the loop above emptied it).
  if (at < length) {
    pending_length_ = length - at;
    std::memcpy(pending_, bytes + at, pending_length_);
  }
}

uint32_t AccurateRipSum::SpanAt(const Window& low, const Window& high, int64_t from, int64_t to,
                                int64_t shift) const {
  const auto lo = static_cast<size_t>(from - low.first);
  const auto hi = static_cast<size_t>(to - high.first);
  // All in 32-bit wrap-around arithmetic, so a negative shift converted to uint32_t still
  // subtracts d·ΔP0 mod 2^32.
  return (high.p1[hi] - low.p1[lo]) - static_cast<uint32_t>(shift) * (high.p0[hi] - low.p0[lo]);
}

platform::TrackChecksums AccurateRipSum::Result() const {
  platform::TrackChecksums sums;
  const size_t offsets = 2 * kWindow + 1;
  sums.v1_decale.assign(offsets, 0);
  sums.v2 = v2_;
  // The frame window follows the two span windows when they exist; otherwise it is the first one.
  size_t frame_window = 0;
  if (first_counted_ <= last_counted_) {
    for (int64_t d = -kWindow; d <= kWindow; ++d) {
      sums.v1_decale[static_cast<size_t>(d + kWindow)] =
          SpanAt(windows_[0], windows_[1], first_counted_ - 1 + d, last_counted_ + d, d);
    }
    sums.v1 = sums.V1At(0);
    frame_window = 2;
  }
  if (has_frame450_) {
    const Window& frame = windows_[frame_window];
    sums.recherche_decalage.resize(offsets);
    for (int64_t d = -kWindow; d <= kWindow; ++d) {
      // A shift of kFrame450Start + d makes the multipliers of the frame's samples run from 1 to
      // 588 at every offset: the sum over j in (F+d, F+588+d] of (j - F - d)·s[j].
      sums.recherche_decalage[static_cast<size_t>(d + kWindow)] =
          SpanAt(frame, frame, kFrame450Start + d, kFrame450Start + kFrameSamples + d, kFrame450Start + d);
    }
  }
  return sums;
}

}  // namespace qm::audio
