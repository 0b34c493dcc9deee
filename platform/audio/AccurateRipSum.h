// The AccurateRip checksums of one track, fed with the track's bytes as its stream
// reads them (16-bit stereo, one 32-bit little-endian word per sample), the track
// extended by kOffsetWindow samples on each side: v1 and v2 at the read, and v1 and the
// offset-finding checksum at every offset within the window, all in the one pass.
// The disc's first audio track skips its first 2939 samples and its last audio track
// leaves out its last 2940; the multiplier counts every sample of the track from 1.
//
// How every offset comes out of one pass: with s[j] the samples (j from 1 - W to N + W)
// and P0(x), P1(x) the running sums of s[j] and j·s[j] up to x (mod 2^32), the v1 of the
// span [a, b] read d samples further on is
//   sum over j in [a+d, b+d] of (j - d)·s[j] = P1(b+d) - P1(a-1+d) - d·(P0(b+d) - P0(a-1+d)),
// so keeping P0 and P1 at the few thousand positions around a - 1 and b (and around the
// sector 450) gives every offset. Between those positions the loop only adds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/AccurateRip.h"

namespace qm::audio {

class AccurateRipSum {
 public:
  AccurateRipSum(uint64_t track_samples, bool first_track, bool last_track);

  void Feed(const uint8_t* bytes, size_t length);
  // Every sample of the extended track was fed.
  bool Complete() const { return next_ > last_; }
  // v1, v2, v1_decale and recherche_decalage (the caller adds the CRC32).
  platform::TrackChecksums Result() const;

 private:
  // P0 and P1 at the positions first .. first + size - 1.
  struct Window {
    int64_t first = 0;
    std::vector<uint32_t> p0, p1;
    bool Holds(int64_t x) const { return x >= first && x < first + static_cast<int64_t>(p0.size()); }
  };

  void AddWindow(int64_t first, int64_t last);
  void Record();
  void AddOne(uint32_t sample);
  // The last position from `next_` on that needs no record and counts in v2.
  int64_t PlainRunEnd() const;
  // V1 over positions (from, to] at offset d, from the windows that hold them.
  uint32_t SpanAt(const Window& low, const Window& high, int64_t from, int64_t to, int64_t d) const;

  int64_t next_;        // position of the next sample (1 is the track's first)
  int64_t last_;        // position of the last sample fed (N + W)
  int64_t first_counted_;
  int64_t last_counted_;
  bool has_frame450_;
  uint32_t p0_ = 0;
  uint32_t p1_ = 0;
  uint32_t v2_ = 0;
  std::vector<Window> windows_;  // around a - 1, around b, around the sector 450
  uint8_t pending_[4] = {};
  size_t pending_length_ = 0;
};

}  // namespace qm::audio
