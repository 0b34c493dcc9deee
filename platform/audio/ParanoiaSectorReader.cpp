#include "platform/audio/ParanoiaSectorReader.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace qm::audio {
namespace {

// The fewest retries paranoia is given for reads that do not verify, whatever the
// drive's retry setting.
constexpr int kMinVerifyRetries = 20;

constexpr long kSectorWords = CDIO_CD_FRAMESIZE_RAW / 2;

// Paranoia's read and event callbacks carry no context: they reach the reader at work
// on this thread through this pointer, set for the length of each call into paranoia.
thread_local ParanoiaSectorReader* t_current = nullptr;

class CurrentReader {
 public:
  explicit CurrentReader(ParanoiaSectorReader* reader) : former_(std::exchange(t_current, reader)) {}
  ~CurrentReader() { t_current = former_; }
  CurrentReader(const CurrentReader&) = delete;
  CurrentReader& operator=(const CurrentReader&) = delete;

 private:
  ParanoiaSectorReader* former_;
};

long FloorDiv(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool Silent(const int16_t* data) {
  return std::all_of(data, data + kSectorWords, [](int16_t sample) { return sample == 0; });
}

// Removes the entries before `lsn`: sectors already delivered.
void ForgetBefore(std::set<int32_t>& sectors, int32_t lsn) {
  sectors.erase(sectors.begin(), sectors.lower_bound(lsn));
}

}  // namespace

std::unique_ptr<SectorReader> ParanoiaSectorReader::Open(CdioHandle cd, int retries) {
  std::unique_ptr<ParanoiaSectorReader> reader(new ParanoiaSectorReader(retries));
  reader->drive_.reset(cdio_cddap_identify_cdio(cd.get(), CDDA_MESSAGE_FORGETIT, nullptr));
  if (!reader->drive_) return nullptr;
  cd.release();  // the drive owns it now
  if (cdio_cddap_open(reader->drive_.get()) != 0) return nullptr;
  // Every drive read paranoia makes goes through this reader from now on.
  reader->drive_->read_audio = ReadAudio;
  // libcdio delivers CD audio little-endian. Opening guessed the byte order from a few
  // reads at the tracks' starts; on a disc whose sectors there cannot be read the guess
  // may come out wrong, and every sample of the rip would then be swapped.
  reader->drive_->bigendianp = 0;
  reader->paranoia_.reset(cdio_paranoia_init(reader->drive_.get()));
  if (!reader->paranoia_) return nullptr;
  cdio_paranoia_modeset(reader->paranoia_.get(), PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
  return reader;
}

// Paranoia also reads with no buffer, to move the drive's head and empty its cache.
long ParanoiaSectorReader::ReadAudio(cdrom_drive_t*, void* buffer, lsn_t first, long count) {
  if (t_current == nullptr || count <= 0) return -1;
  if (buffer != nullptr) return t_current->ReadFromDrive(static_cast<uint8_t*>(buffer), first, count);
  std::vector<uint8_t> discarded(static_cast<size_t>(count) * CDIO_CD_FRAMESIZE_RAW);
  return t_current->ReadFromDrive(discarded.data(), first, count);
}

// A request the drive refuses is read again sector by sector, so that only the sectors
// that never read are lost; they read as silence, which paranoia verifies like any audio.
long ParanoiaSectorReader::ReadFromDrive(uint8_t* buffer, lsn_t first, long count) {
  if (cdio_read_audio_sectors(drive_->p_cdio, buffer, first, static_cast<uint32_t>(count)) ==
      DRIVER_OP_SUCCESS) {
    return count;
  }
  for (long i = 0; i < count; ++i) {
    uint8_t* sector = buffer + i * CDIO_CD_FRAMESIZE_RAW;
    const auto lsn = static_cast<lsn_t>(first + i);
    if (cdio_read_audio_sectors(drive_->p_cdio, sector, lsn, 1) == DRIVER_OP_SUCCESS) continue;
    failed_.insert(lsn);
    if (!ReadSectorAgain(sector, lsn)) std::memset(sector, 0, CDIO_CD_FRAMESIZE_RAW);
  }
  return count;
}

bool ParanoiaSectorReader::ReadSectorAgain(uint8_t* sector, lsn_t lsn) {
  for (int attempt = 0; attempt < retries_; ++attempt) {
    if (cdio_read_audio_sectors(drive_->p_cdio, sector, lsn, 1) == DRIVER_OP_SUCCESS) return true;
  }
  return false;
}

// A skip covers one sector's worth of samples from the position given, which may
// straddle two sectors when paranoia corrected jitter before it.
void ParanoiaSectorReader::NoteEvent(long position_words, paranoia_cb_mode_t event) {
  if (t_current == nullptr || event != PARANOIA_CB_SKIP) return;
  t_current->skipped_.insert(static_cast<int32_t>(FloorDiv(position_words, kSectorWords)));
  t_current->skipped_.insert(
      static_cast<int32_t>(FloorDiv(position_words + kSectorWords - 1, kSectorWords)));
}

bool ParanoiaSectorReader::Lost(int32_t lsn, const int16_t* data, SectorReadReport& report) {
  if (data == nullptr || skipped_.count(lsn) > 0) {
    afterSkip_ = true;
    return true;
  }
  // A skip hands on the unverified data paranoia holds past the position it reports, for
  // as long as that data lasts: a sector there counts only if a read of its own agrees.
  if (afterSkip_) {
    afterSkip_ = !ReadAgrees(lsn, data);
    if (afterSkip_) return true;
  }
  if (failed_.count(lsn) == 0) return false;
  // Its reads failed: either one read at last (paranoia verified it), or what paranoia
  // delivers is the silence given in its place.
  if (Silent(data)) return true;
  ++report.retried;
  return false;
}

bool ParanoiaSectorReader::ReadAgrees(lsn_t lsn, const int16_t* data) {
  std::vector<uint8_t> sector(CDIO_CD_FRAMESIZE_RAW);
  return cdio_read_audio_sectors(drive_->p_cdio, sector.data(), lsn, 1) == DRIVER_OP_SUCCESS &&
         std::memcmp(sector.data(), data, CDIO_CD_FRAMESIZE_RAW) == 0;
}

SectorReadReport ParanoiaSectorReader::Read(int32_t lsn, uint32_t count, uint8_t* out) {
  const CurrentReader current(this);
  SectorReadReport report;
  if (lsn != next_) {
    cdio_paranoia_seek(paranoia_.get(), lsn, SEEK_SET);
    failed_.clear();
    skipped_.clear();
    afterSkip_ = false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t sector = lsn + static_cast<int32_t>(i);
    // Paranoia's own retries are for reads that do not verify. Below some twenty of them
    // it can go on re-reading for ever a passage that never reads the same twice.
    const int16_t* data = cdio_paranoia_read_limited(paranoia_.get(), NoteEvent,
                                                     std::max(retries_, kMinVerifyRetries));
    uint8_t* into = out + size_t{i} * CDIO_CD_FRAMESIZE_RAW;
    if (Lost(sector, data, report)) {
      std::memset(into, 0, CDIO_CD_FRAMESIZE_RAW);
      report.lost.push_back(sector);
    } else {
      std::memcpy(into, data, CDIO_CD_FRAMESIZE_RAW);
    }
    ForgetBefore(failed_, sector + 1);
    ForgetBefore(skipped_, sector + 1);
    // After a failure paranoia's place is not known: the next sector is sought.
    if (data == nullptr) cdio_paranoia_seek(paranoia_.get(), sector + 1, SEEK_SET);
  }
  next_ = lsn + static_cast<int32_t>(count);
  return report;
}

}  // namespace qm::audio
