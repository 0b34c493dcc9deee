/*
 * Delivers a CD track shifted by the drive's read offset, and also reads kOffsetWindow samples on
 * each side for the checksums. The constructor turns the plan into a sector range plus a skip into
 * its first sector. Decode pulls the lead window into the checksums alone, then the track through
 * the checksums, CRC32 and peak, then the trailing window, and records the results once every
 * sample was fed. Refill fills the read-ahead, with silence outside the disc's audio, and Record
 * maps the reader's lost sectors onto the delivered track.
 */
#include "platform/audio/CdStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/LastError.h"
#include "platform/audio/TrackReadLog.h"

namespace qm::audio {
namespace {

// Sectors fetched per read from the drive or image: about a second of audio.
constexpr uint32_t kReadAheadSectors = 75;
constexpr int64_t kSampleBytes = 4;
constexpr int64_t kWindowBytes = int64_t{platform::kOffsetWindow} * kSampleBytes;

// Rounds toward minus infinity, unlike /. FloorDiv(-1, kSectorBytes) is -1, not 0, so a byte just
// before the disc falls in sector -1 and skipBytes_ stays within one sector.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int32_t SectorOf(int64_t byte) { return static_cast<int32_t>(FloorDiv(byte, kSectorBytes)); }

}  // namespace

TrackPlan PlanOf(const DiscToc& toc, uint32_t drive, uint32_t track, int32_t offset_samples) {
  TrackPlan plan;
  plan.drive = drive;
  plan.number = track;
  plan.track = toc.tracks[track];
  // BASS_CD_StreamCreate calls this only for an audio track, so the loop always finds one.
  size_t first_audio = toc.tracks.size();
  size_t last_audio = 0;
  for (size_t i = 0; i < toc.tracks.size(); ++i) {
    if (!toc.tracks[i].audio) continue;
    first_audio = std::min(first_audio, i);
    last_audio = i;
  }
  const TrackToc& last = toc.tracks[last_audio];
  // A hidden track before track 1 is audio from the disc's sector 0 on.
  plan.audio_start = first_audio == 0 ? 0 : toc.tracks[first_audio].start;
  // A data track after the last audio track thus lies past audio_end and is read as silence.
  plan.audio_end = last.start + static_cast<int32_t>(last.sectors);
  plan.first_track = track == first_audio;
  plan.last_audio_track = track == last_audio;
  plan.offset_samples = offset_samples;
  return plan;
}

CdStream::CdStream(std::unique_ptr<SectorReader> reader, const TrackPlan& plan)
    : Channel(SampleFormat{44100, 2, 0}),
      reader_(std::move(reader)),
      plan_(plan),
      length_(static_cast<uint64_t>(plan.track.sectors) * kSectorBytes),
      cache_(static_cast<size_t>(kReadAheadSectors) * kSectorBytes),
      checksum_(length_ / kSampleBytes, plan.first_track, plan.last_audio_track) {
  // Example: an offset of +6 samples is 24 bytes, so every byte delivered comes from 24 bytes
  // further on the disc.
  offsetBytes_ = int64_t{plan.offset_samples} * kSampleBytes;
  const int64_t first_byte = int64_t{plan.track.start} * kSectorBytes + offsetBytes_;
  const int64_t end_byte = first_byte + static_cast<int64_t>(length_);
  // The read starts kWindowBytes before the shifted track and ends kWindowBytes after it, rounded
  // out to whole sectors. For a track at the disc's start these sectors can be negative.
  nextSector_ = SectorOf(first_byte - kWindowBytes);
  endSector_ = SectorOf(end_byte + kWindowBytes + kSectorBytes - 1);
  skipBytes_ = static_cast<size_t>(first_byte - kWindowBytes - int64_t{nextSector_} * kSectorBytes);
  if (plan_.record) {
    TrackReadLog::Instance().Start(plan_.drive, plan_.number, static_cast<uint32_t>(plan.track.start));
  }
}

// A lost sector's silence lies `offsetBytes_` earlier in the track than the sector on the
// disc, over one or two of the track's sectors; only its part inside the track counts
// (the sectors read only for the checksums at other offsets are not the track's).
void CdStream::Record(const SectorReadReport& report) {
  TrackReadLog& log = TrackReadLog::Instance();
  if (plan_.record && report.retried > 0) log.RecordRetried(plan_.drive, plan_.number, report.retried);
  const int64_t track_first = int64_t{plan_.track.start} * kSectorBytes;
  const int64_t track_end = track_first + static_cast<int64_t>(length_);
  for (const int32_t sector : report.lost) {
    // Example: with a 24-byte offset, lost sector S covers track bytes S·kSectorBytes - 24 up to
    // (S + 1)·kSectorBytes - 24. It therefore reaches into sectors S - 1 and S and is recorded as
    // two sectors from S - 1.
    const int64_t first = std::max(int64_t{sector} * kSectorBytes - offsetBytes_, track_first);
    const int64_t end = std::min(int64_t{sector + 1} * kSectorBytes - offsetBytes_, track_end);
    if (first >= end) continue;
    // Set even when nothing is recorded, so a second read still reports the loss.
    lostInTrack_ = true;
    if (!plan_.record) continue;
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
  if (nextSector_ < plan_.audio_start || nextSector_ >= plan_.audio_end) {
    if (nextSector_ < plan_.audio_start) {
      // The silence stops at audio_start, so the next refill reads real sectors from there.
      count = std::min<uint32_t>(count, static_cast<uint32_t>(plan_.audio_start - nextSector_));
    }
    std::memset(cache_.data(), 0, size_t{count} * kSectorBytes);
  } else {
    count = std::min<uint32_t>(count, static_cast<uint32_t>(plan_.audio_end - nextSector_));
    Record(reader_->Read(nextSector_, count, cache_.data()));
  }
  nextSector_ += static_cast<int32_t>(count);
  // Only the first refill skips bytes; later ones start at the beginning of the cache.
  cacheStart_ = std::exchange(skipBytes_, 0);
  cacheEnd_ = size_t{count} * kSectorBytes;
}

void CdStream::Pull(uint8_t* out, size_t length) {
  size_t done = 0;
  while (done < length) {
    if (cacheStart_ >= cacheEnd_) Refill();
    const size_t n = std::min(length - done, cacheEnd_ - cacheStart_);
    const uint8_t* bytes = cache_.data() + cacheStart_;
    // The checksums see every byte, the lead and trailing windows included; CRC32 and peak see
    // only the delivered ones.
    checksum_.Feed(bytes, n);
    if (out != nullptr) {
      std::memcpy(out + done, bytes, n);
      crc32_ = static_cast<uint32_t>(crc32_z(crc32_, bytes, n));
      peak_.Feed(bytes, n);
    }
    cacheStart_ += n;
    done += n;
  }
}

int64_t CdStream::Decode(uint8_t* buffer, uint32_t length) {
  if (!Active()) return Fail(BASS_ERROR_ENDED, int64_t{-1});
  if (!lead_read_) {
    // The lead window must come before the track, since the checksums take samples in position
    // order.
    Pull(nullptr, kWindowBytes);
    lead_read_ = true;
  }
  const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(length, length_ - delivered_));
  Pull(buffer, wanted);
  delivered_ += wanted;
  if (delivered_ == length_) {
    // The trailing window is read after the track's last byte, so checksum_ can be complete before
    // the sums are recorded.
    Pull(nullptr, kWindowBytes);
    if (plan_.record && checksum_.Complete()) {
      TrackReadLog::Instance().RecordChecksums(plan_.drive, plan_.number, Checksums());
    }
  }
  return wanted;
}

platform::TrackChecksums CdStream::Checksums() const {
  platform::TrackChecksums sums = checksum_.Result();
  sums.crc32 = crc32_;
  sums.peak = peak_.Peak();
  return sums;
}

}  // namespace qm::audio
