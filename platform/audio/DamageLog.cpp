/*
 * Keeps the unreadable sectors of each drive and track as ranges of consecutive sectors, under one
 * mutex. Start empties a track's list before a reading, Record lengthens or opens a range, and
 * Ranges returns a copy.
 */
#include "platform/audio/DamageLog.h"

namespace qm::audio {

DamageLog& DamageLog::Instance() {
  static DamageLog log;
  return log;
}

void DamageLog::Start(uint32_t drive, uint32_t track) {
  std::lock_guard lock(mutex_);
  ranges_[{drive, track}].clear();
}

void DamageLog::Record(uint32_t drive, uint32_t track, uint32_t sector) {
  std::lock_guard lock(mutex_);
  auto& ranges = ranges_[{drive, track}];
  // Only the last range is checked: with {10, 3} covering sectors 10 to 12, sector 13 makes it
  // {10, 4}, while sector 15 opens {15, 1}.
  if (!ranges.empty() && ranges.back().first + ranges.back().count == sector) {
    ++ranges.back().count;
  } else {
    ranges.push_back({sector, 1});
  }
}

std::vector<platform::DamagedRange> DamageLog::Ranges(uint32_t drive, uint32_t track) {
  std::lock_guard lock(mutex_);
  const auto found = ranges_.find({drive, track});
  // A drive and track never started or recorded give an empty list, and no map entry is created
  // for them.
  return found != ranges_.end() ? found->second : std::vector<platform::DamagedRange>();
}

}  // namespace qm::audio

namespace qm::platform {

std::vector<DamagedRange> SecteursIllisibles(uint32_t drive, uint32_t track) {
  return audio::DamageLog::Instance().Ranges(drive, track);
}

void SetReadRetries(int retries) { audio::DamageLog::Instance().set_retries(retries); }

}  // namespace qm::platform
