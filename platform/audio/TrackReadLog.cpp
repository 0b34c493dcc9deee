/*
 * Keeps, per drive and track, the damaged sector ranges, the retried count and the checksums in
 * one process-wide map under a single mutex; the qm::platform functions below only forward to it.
 */
#include "platform/audio/TrackReadLog.h"

#include <algorithm>

namespace qm::audio {

TrackReadLog& TrackReadLog::Instance() {
  static TrackReadLog log;
  return log;
}

void TrackReadLog::Start(uint32_t drive, uint32_t track, uint32_t track_start) {
  std::lock_guard lock(mutex_);
  // Replaces any earlier record of the pair, so a new rip of the track starts with no damage.
  records_[{drive, track}] = Record{};
  records_[{drive, track}].damage.track_start = track_start;
}

void TrackReadLog::RecordDamage(uint32_t drive, uint32_t track, uint32_t first, uint32_t count) {
  std::lock_guard lock(mutex_);
  auto& ranges = records_[{drive, track}].damage.ranges;
  // A range that touches or overlaps the last one extends it: last {10, 5} with first 15 and count
  // 3 gives 15 >= 15, so the count becomes max(15, 18) - 10 = 8.
  if (!ranges.empty() && ranges.back().first + ranges.back().count >= first) {
    auto& last = ranges.back();
    last.count = std::max(last.first + last.count, first + count) - last.first;
  } else {
    ranges.push_back({first, count});
  }
}

void TrackReadLog::RecordRetried(uint32_t drive, uint32_t track, uint32_t sectors) {
  std::lock_guard lock(mutex_);
  records_[{drive, track}].damage.retried += sectors;
}

void TrackReadLog::RecordChecksums(uint32_t drive, uint32_t track, platform::TrackChecksums sums) {
  std::lock_guard lock(mutex_);
  records_[{drive, track}].checksums = sums;
}

platform::TrackDamage TrackReadLog::Damage(uint32_t drive, uint32_t track) {
  std::lock_guard lock(mutex_);
  // Uses find rather than operator[], so a query never creates a record; an unknown pair gives a
  // default TrackDamage.
  const auto found = records_.find({drive, track});
  return found != records_.end() ? found->second.damage : platform::TrackDamage();
}

std::optional<platform::TrackChecksums> TrackReadLog::Checksums(uint32_t drive, uint32_t track) {
  std::lock_guard lock(mutex_);
  const auto found = records_.find({drive, track});
  return found != records_.end() ? found->second.checksums : std::nullopt;
}

}  // namespace qm::audio

namespace qm::platform {

TrackDamage SecteursIllisibles(uint32_t drive, uint32_t track) {
  return audio::TrackReadLog::Instance().Damage(drive, track);
}

void SetReadRetries(int retries) { audio::TrackReadLog::Instance().set_retries(retries); }

std::optional<TrackChecksums> ChecksumsPiste(uint32_t drive, uint32_t track) {
  return audio::TrackReadLog::Instance().Checksums(drive, track);
}

void SetReadOffset(int32_t samples, bool images_too) {
  audio::TrackReadLog::Instance().set_offset(samples, images_too);
}

}  // namespace qm::platform
