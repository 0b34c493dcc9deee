// The record behind ReadDamage.h: damaged sectors per drive and track, kept by the CD
// streams as they read, and the retry count the physical-drive reader uses.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ReadDamage.h"

namespace qm::audio {

class DamageLog {
 public:
  static DamageLog& Instance();

  void Start(uint32_t drive, uint32_t track);
  // One more unreadable sector, `sector` counted from the track's start; joined to the
  // range before it when they touch.
  void Record(uint32_t drive, uint32_t track, uint32_t sector);
  std::vector<platform::DamagedRange> Ranges(uint32_t drive, uint32_t track);

  int retries() const { return retries_; }
  void set_retries(int retries) { retries_ = retries < 0 ? 0 : retries; }

 private:
  std::mutex mutex_;
  std::map<std::pair<uint32_t, uint32_t>, std::vector<platform::DamagedRange>> ranges_;
  int retries_ = 20;
};

}  // namespace qm::audio
