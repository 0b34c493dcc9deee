#include "platform/audio/TrackReadLog.h"

namespace qm::audio {

TrackReadLog& TrackReadLog::Instance() {
  static TrackReadLog log;
  return log;
}

void TrackReadLog::Start(uint32_t drive, uint32_t track) {
  std::lock_guard lock(mutex_);
  records_[{drive, track}] = Record{};
}

void TrackReadLog::RecordDamage(uint32_t drive, uint32_t track, uint32_t sector) {
  std::lock_guard lock(mutex_);
  auto& ranges = records_[{drive, track}].damage;
  if (!ranges.empty() && ranges.back().first + ranges.back().count == sector) {
    ++ranges.back().count;
  } else {
    ranges.push_back({sector, 1});
  }
}

void TrackReadLog::RecordChecksums(uint32_t drive, uint32_t track, platform::TrackChecksums sums) {
  std::lock_guard lock(mutex_);
  records_[{drive, track}].checksums = sums;
}

std::vector<platform::DamagedRange> TrackReadLog::Damage(uint32_t drive, uint32_t track) {
  std::lock_guard lock(mutex_);
  const auto found = records_.find({drive, track});
  return found != records_.end() ? found->second.damage : std::vector<platform::DamagedRange>();
}

std::optional<platform::TrackChecksums> TrackReadLog::Checksums(uint32_t drive, uint32_t track) {
  std::lock_guard lock(mutex_);
  const auto found = records_.find({drive, track});
  return found != records_.end() ? found->second.checksums : std::nullopt;
}

}  // namespace qm::audio

namespace qm::platform {

std::vector<DamagedRange> SecteursIllisibles(uint32_t drive, uint32_t track) {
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
