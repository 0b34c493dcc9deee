// What the last stream of each track found while reading it, per drive and track: the
// sectors it could not read (delivered as silence) and, once it delivered the whole
// track, its AccurateRip checksums. Also the reading settings the program sets: the
// retries per sector of a physical drive and the drive's read offset.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/AccurateRip.h"
#include "platform/ReadDamage.h"

namespace qm::audio {

class TrackReadLog {
 public:
  static TrackReadLog& Instance();

  // A new stream of the track (its first logical sector given): its record starts afresh.
  void Start(uint32_t drive, uint32_t track, uint32_t track_start);
  // Unreadable sectors [first, first + count), logical sectors of the disc, recorded in
  // ascending order; joined to the range before them when they touch or overlap it.
  void RecordDamage(uint32_t drive, uint32_t track, uint32_t first, uint32_t count);
  void RecordRetried(uint32_t drive, uint32_t track, uint32_t sectors);
  void RecordChecksums(uint32_t drive, uint32_t track, platform::TrackChecksums sums);

  platform::TrackDamage Damage(uint32_t drive, uint32_t track);
  std::optional<platform::TrackChecksums> Checksums(uint32_t drive, uint32_t track);

  int retries() const { return retries_; }
  void set_retries(int retries) { retries_ = retries < 0 ? 0 : retries; }
  // The read offset in samples for a drive of that kind.
  int32_t OffsetFor(bool image) const { return image && !offset_on_images_ ? 0 : offset_; }
  void set_offset(int32_t samples, bool images_too) {
    offset_ = samples;
    offset_on_images_ = images_too;
  }

 private:
  struct Record {
    platform::TrackDamage damage;
    std::optional<platform::TrackChecksums> checksums;
  };

  std::mutex mutex_;
  std::map<std::pair<uint32_t, uint32_t>, Record> records_;
  int retries_ = 20;
  int32_t offset_ = 0;
  bool offset_on_images_ = false;
};

}  // namespace qm::audio
