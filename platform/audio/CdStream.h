// The decoding stream of one CD audio track: 44100 Hz, 16-bit stereo, exactly the
// track's length, then ended. The drive's read offset shifts what is read by that many
// samples, across track boundaries, with silence before the disc's start and after the
// end of its audio. A sector that cannot be read is delivered as silence and recorded
// where that silence lies in the track (shifted back by the read offset), so the track
// always keeps its length. The track's AccurateRip checksums are computed
// on the samples delivered and recorded once the whole track was.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AccurateRipSum.h"
#include "platform/audio/Channel.h"
#include "platform/audio/DiscToc.h"
#include "platform/audio/SectorReader.h"

namespace qm::audio {

// Which track of which disc a stream reads, and how.
struct TrackPlan {
  uint32_t drive = 0;
  uint32_t number = 0;     // from 0
  TrackToc track;
  int32_t audio_end = 0;   // the sector after the disc's last audio track
  bool first_track = false;
  bool last_audio_track = false;
  int32_t offset_samples = 0;
};

class CdStream final : public Channel {
 public:
  CdStream(std::unique_ptr<SectorReader> reader, const TrackPlan& plan);

  bool Active() const override { return position() < length_; }

 protected:
  int64_t Decode(uint8_t* buffer, uint32_t length) override;

 private:
  void Refill();
  // Records what the reader reported, where it lies in the track as delivered.
  void Record(const SectorReadReport& report);

  std::unique_ptr<SectorReader> reader_;
  TrackPlan plan_;
  uint64_t length_;
  uint64_t delivered_ = 0;
  int32_t nextSector_;
  int32_t endSector_;     // the sector after the last one the track needs
  size_t skipBytes_;      // bytes of the first sector before the track's first sample
  int64_t offsetBytes_;   // what the read offset adds to a byte's place on the disc
  std::vector<uint8_t> cache_;  // sectors read ahead, cacheStart_..cacheEnd_ unread
  size_t cacheStart_ = 0;
  size_t cacheEnd_ = 0;
  AccurateRipSum checksum_;
};

}  // namespace qm::audio
