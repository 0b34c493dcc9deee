#include "platform/audio/CdStream.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/DamageLog.h"
#include "platform/audio/LastError.h"

namespace qm::audio {
namespace {
// Sectors fetched per read from the drive or image: about a second of audio.
constexpr uint32_t kReadAheadSectors = 75;
}  // namespace

CdStream::CdStream(std::unique_ptr<SectorReader> reader, const TrackToc& track, uint32_t drive,
                   uint32_t track_number)
    : Channel(SampleFormat{44100, 2, 0}),
      reader_(std::move(reader)),
      length_(static_cast<uint64_t>(track.sectors) * kSectorBytes),
      firstSector_(track.start),
      nextSector_(track.start),
      endSector_(track.start + static_cast<int32_t>(track.sectors)),
      drive_(drive),
      trackNumber_(track_number),
      cache_(static_cast<size_t>(kReadAheadSectors) * kSectorBytes) {
  DamageLog::Instance().Start(drive_, trackNumber_);
}

// Reads ahead; a sector the reader gives up on becomes silence, so every call moves on
// by at least one sector.
void CdStream::Refill() {
  const auto count = static_cast<uint32_t>(
      std::min<int64_t>(kReadAheadSectors, int64_t{endSector_} - nextSector_));
  uint32_t filled = reader_->Read(nextSector_, count, cache_.data());
  if (filled < count) {
    std::memset(cache_.data() + static_cast<size_t>(filled) * kSectorBytes, 0, kSectorBytes);
    DamageLog::Instance().Record(drive_, trackNumber_,
                                 static_cast<uint32_t>(nextSector_ + static_cast<int32_t>(filled) -
                                                       firstSector_));
    ++filled;
  }
  nextSector_ += static_cast<int32_t>(filled);
  cacheStart_ = 0;
  cacheEnd_ = static_cast<size_t>(filled) * kSectorBytes;
}

int64_t CdStream::Decode(uint8_t* buffer, uint32_t length) {
  if (!Active()) return Fail(BASS_ERROR_ENDED, int64_t{-1});
  uint32_t delivered = 0;
  while (delivered < length) {
    if (cacheStart_ == cacheEnd_) {
      if (nextSector_ >= endSector_) break;
      Refill();
    }
    const size_t n = std::min<size_t>(length - delivered, cacheEnd_ - cacheStart_);
    std::memcpy(buffer + delivered, cache_.data() + cacheStart_, n);
    cacheStart_ += n;
    delivered += static_cast<uint32_t>(n);
  }
  return delivered;
}

}  // namespace qm::audio
