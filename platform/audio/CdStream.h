// The decoding stream of one CD audio track: 44100 Hz, 16-bit stereo, exactly the
// track's sectors, then ended. A sector that cannot be read is delivered as silence
// and recorded in the DamageLog, so the track always keeps its length.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/Channel.h"
#include "platform/audio/DiscToc.h"
#include "platform/audio/SectorReader.h"

namespace qm::audio {

class CdStream final : public Channel {
 public:
  CdStream(std::unique_ptr<SectorReader> reader, const TrackToc& track, uint32_t drive,
           uint32_t track_number);

  bool Active() const override { return position() < length_; }

 protected:
  int64_t Decode(uint8_t* buffer, uint32_t length) override;

 private:
  void Refill();

  std::unique_ptr<SectorReader> reader_;
  uint64_t length_;
  int32_t firstSector_;
  int32_t nextSector_;
  int32_t endSector_;
  uint32_t drive_;
  uint32_t trackNumber_;
  std::vector<uint8_t> cache_;  // sectors read ahead, cacheStart_..cacheEnd_ unread
  size_t cacheStart_ = 0;
  size_t cacheEnd_ = 0;
};

}  // namespace qm::audio
