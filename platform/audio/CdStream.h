// The decoding stream of one CD audio track: 44100 Hz, 16-bit stereo, exactly the
// track's length, then ended. The drive's read offset shifts what is read by that many
// samples, across track boundaries, with silence before the disc's start, in a data
// track that opens the disc, and after the end of its audio. A sector that cannot be
// read is delivered as silence and recorded where that silence lies in the track
// (shifted back by the read offset), so the track always keeps its length.
// The track's AccurateRip checksums, at the read and at every offset within five
// sectors of it, are computed in the same pass: the stream also reads those five
// sectors on each side of the track, which it does not deliver; they, the CRC32 of the
// delivered bytes and their peak level are recorded once the whole track was delivered.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AccurateRipSum.h"
#include "platform/audio/Channel.h"
#include "platform/audio/DiscToc.h"
#include "platform/audio/PeakLevel.h"
#include "platform/audio/SectorReader.h"

namespace qm::audio {

// Which track of which disc a stream reads, and how.
struct TrackPlan {
  uint32_t drive = 0;
  uint32_t number = 0;     // from 0
  TrackToc track;
  int32_t audio_start = 0;  // the first sector of audio: after a data track that opens the disc
  int32_t audio_end = 0;    // the sector after the disc's last audio track
  bool first_track = false;       // the disc's first audio track
  bool last_audio_track = false;
  int32_t offset_samples = 0;
  bool record = true;  // what the stream finds goes to the track's record (not for a second read)
};

// The plan of track `track` of a disc, read `offset_samples` further on.
TrackPlan PlanOf(const DiscToc& toc, uint32_t drive, uint32_t track, int32_t offset_samples);

class CdStream final : public Channel {
 public:
  CdStream(std::unique_ptr<SectorReader> reader, const TrackPlan& plan);

  bool Active() const override { return position() < length_; }
  // Once the whole track was delivered.
  bool Complete() const { return delivered_ == length_ && checksum_.Complete(); }
  platform::TrackChecksums Checksums() const;
  // Some of the silence delivered stands for sectors the reader lost (recorded or not).
  bool LostSectors() const { return lostInTrack_; }

 protected:
  int64_t Decode(uint8_t* buffer, uint32_t length) override;

 private:
  void Refill();
  // Moves `length` bytes out of the read-ahead into `out` (nothing copied when null),
  // through the checksums.
  void Pull(uint8_t* out, size_t length);
  // Records what the reader reported, where it lies in the track as delivered.
  void Record(const SectorReadReport& report);

  std::unique_ptr<SectorReader> reader_;
  TrackPlan plan_;
  uint64_t length_;
  uint64_t delivered_ = 0;
  bool lead_read_ = false;  // the sectors before the track went to the checksums
  int32_t nextSector_;
  int32_t endSector_;     // the sector after the last one the checksums need
  size_t skipBytes_;      // bytes of the first sector before the first sample read
  int64_t offsetBytes_;   // what the read offset adds to a byte's place on the disc
  std::vector<uint8_t> cache_;  // sectors read ahead, cacheStart_..cacheEnd_ unread
  size_t cacheStart_ = 0;
  size_t cacheEnd_ = 0;
  AccurateRipSum checksum_;
  uint32_t crc32_ = 0;
  PeakLevel peak_;
  bool lostInTrack_ = false;
};

}  // namespace qm::audio
