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
  offsetBytes_ = int64_t{plan.offset_samples} * kSampleBytes;
  const int64_t first_byte = int64_t{plan.track.start} * kSectorBytes + offsetBytes_;
  const int64_t end_byte = first_byte + static_cast<int64_t>(length_);
  nextSector_ = static_cast<int32_t>(FloorDiv(first_byte, kSectorBytes));
  endSector_ = static_cast<int32_t>(FloorDiv(end_byte + kSectorBytes - 1, kSectorBytes));
  skipBytes_ = static_cast<size_t>(first_byte - int64_t{nextSector_} * kSectorBytes);
  TrackReadLog::Instance().Start(plan_.drive, plan_.number, static_cast<uint32_t>(plan.track.start));
}

// A lost sector's silence lies `offsetBytes_` earlier in the track than the sector on the
// disc, over one or two of the track's sectors; only its part inside the track counts.
void CdStream::Record(const SectorReadReport& report) {
  TrackReadLog& log = TrackReadLog::Instance();
  if (report.retried > 0) log.RecordRetried(plan_.drive, plan_.number, report.retried);
  const int64_t track_first = int64_t{plan_.track.start} * kSectorBytes;
  const int64_t track_end = track_first + static_cast<int64_t>(length_);
  for (const int32_t sector : report.lost) {
    const int64_t first = std::max(int64_t{sector} * kSectorBytes - offsetBytes_, track_first);
    const int64_t end = std::min(int64_t{sector + 1} * kSectorBytes - offsetBytes_, track_end);
    if (first >= end) continue;
    const int64_t first_sector = first / kSectorBytes;
    const int64_t last_sector = (end - 1) / kSectorBytes;
    log.RecordDamage(plan_.drive, plan_.number, static_cast<uint32_t>(first_sector),
                     static_cast<uint32_t>(last_sector - first_sector + 1));
  }
}

// Reads ahead. Sectors outside the disc's audio are silence; so are the sectors the
// reader could not read.
void CdStream::Refill() {
  uint32_t count = static_cast<uint32_t>(
      std::min<int64_t>(kReadAheadSectors, int64_t{endSector_} - nextSector_));
  if (nextSector_ < 0 || nextSector_ >= plan_.audio_end) {
    if (nextSector_ < 0) count = std::min<uint32_t>(count, static_cast<uint32_t>(-nextSector_));
    std::memset(cache_.data(), 0, size_t{count} * kSectorBytes);
  } else {
    count = std::min<uint32_t>(count, static_cast<uint32_t>(plan_.audio_end - nextSector_));
    Record(reader_->Read(nextSector_, count, cache_.data()));
  }
  nextSector_ += static_cast<int32_t>(count);
  cacheStart_ = std::exchange(skipBytes_, 0);
  cacheEnd_ = size_t{count} * kSectorBytes;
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
