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

  // A new stream of the track: its record starts afresh.
  void Start(uint32_t drive, uint32_t track);
  // One more unreadable sector, `sector` counted from the track's start; joined to the
  // range before it when they touch.
  void RecordDamage(uint32_t drive, uint32_t track, uint32_t sector);
  void RecordChecksums(uint32_t drive, uint32_t track, platform::TrackChecksums sums);

  std::vector<platform::DamagedRange> Damage(uint32_t drive, uint32_t track);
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
    std::vector<platform::DamagedRange> damage;
    std::optional<platform::TrackChecksums> checksums;
  };

  std::mutex mutex_;
  std::map<std::pair<uint32_t, uint32_t>, Record> records_;
  int retries_ = 20;
  int32_t offset_ = 0;
  bool offset_on_images_ = false;
};

}  // namespace qm::audio
