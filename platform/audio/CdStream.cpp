#include "platform/audio/CdStream.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/LastError.h"
#include "platform/audio/TrackReadLog.h"

namespace qm::audio {
namespace {

// Sectors fetched per read from the drive or image: about a second of audio.
constexpr uint32_t kReadAheadSectors = 75;
constexpr int64_t kSampleBytes = 4;

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

CdStream::CdStream(std::unique_ptr<SectorReader> reader, const TrackPlan& plan)
    : Channel(SampleFormat{44100, 2, 0}),
      reader_(std::move(reader)),
      plan_(plan),
      length_(static_cast<uint64_t>(plan.track.sectors) * kSectorBytes),
      cache_(static_cast<size_t>(kReadAheadSectors) * kSectorBytes),
      checksum_(length_ / kSampleBytes, plan.first_track, plan.last_audio_track) {
  const int64_t first_byte = int64_t{plan.track.start} * kSectorBytes +
                             int64_t{plan.offset_samples} * kSampleBytes;
  const int64_t end_byte = first_byte + static_cast<int64_t>(length_);
  nextSector_ = static_cast<int32_t>(FloorDiv(first_byte, kSectorBytes));
  endSector_ = static_cast<int32_t>(FloorDiv(end_byte + kSectorBytes - 1, kSectorBytes));
  skipBytes_ = static_cast<size_t>(first_byte - int64_t{nextSector_} * kSectorBytes);
  TrackReadLog::Instance().Start(plan_.drive, plan_.number);
}

// A damaged sector is recorded where it falls in the track; with a read offset a
// neighbour's sector counts at the track's nearest end.
void CdStream::RecordDamage(int32_t sector) {
  const int64_t relative = std::clamp<int64_t>(int64_t{sector} - plan_.track.start, 0,
                                               int64_t{plan_.track.sectors} - 1);
  TrackReadLog::Instance().RecordDamage(plan_.drive, plan_.number, static_cast<uint32_t>(relative));
}

// Reads ahead. Sectors outside the disc's audio are silence; a sector the reader gives
// up on becomes silence too, so every call moves on by at least one sector.
void CdStream::Refill() {
  uint32_t count = static_cast<uint32_t>(
      std::min<int64_t>(kReadAheadSectors, int64_t{endSector_} - nextSector_));
  uint32_t filled = 0;
  if (nextSector_ < 0 || nextSector_ >= plan_.audio_end) {
    if (nextSector_ < 0) count = std::min<uint32_t>(count, static_cast<uint32_t>(-nextSector_));
    std::memset(cache_.data(), 0, size_t{count} * kSectorBytes);
    filled = count;
  } else {
    count = std::min<uint32_t>(count, static_cast<uint32_t>(plan_.audio_end - nextSector_));
    filled = reader_->Read(nextSector_, count, cache_.data());
    if (filled < count) {
      std::memset(cache_.data() + size_t{filled} * kSectorBytes, 0, kSectorBytes);
      RecordDamage(nextSector_ + static_cast<int32_t>(filled));
      ++filled;
    }
  }
  nextSector_ += static_cast<int32_t>(filled);
  cacheStart_ = std::exchange(skipBytes_, 0);
  cacheEnd_ = size_t{filled} * kSectorBytes;
}

int64_t CdStream::Decode(uint8_t* buffer, uint32_t length) {
  if (!Active()) return Fail(BASS_ERROR_ENDED, int64_t{-1});
  const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(length, length_ - delivered_));
  uint32_t done = 0;
  while (done < wanted) {
    if (cacheStart_ >= cacheEnd_) Refill();
    const size_t n = std::min<size_t>(wanted - done, cacheEnd_ - cacheStart_);
    std::memcpy(buffer + done, cache_.data() + cacheStart_, n);
    cacheStart_ += n;
    done += static_cast<uint32_t>(n);
  }
  checksum_.Feed(buffer, done);
  delivered_ += done;
  if (delivered_ == length_ && checksum_.Complete()) {
    TrackReadLog::Instance().RecordChecksums(plan_.drive, plan_.number, checksum_.Result());
  }
  return done;
}

}  // namespace qm::audio
