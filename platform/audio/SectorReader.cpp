#include "platform/audio/SectorReader.h"

#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <cstring>

#include "platform/audio/TrackReadLog.h"
#include "platform/audio/UnreadableSectors.h"
#include "platform/audio/image/SheetSectorReader.h"
#include "platform/audio/image/SheetImage.h"

namespace qm::audio {
namespace {

class ImageSectorReader final : public SectorReader {
 public:
  ImageSectorReader(CdIo_t* cd, UnreadableSectors unreadable)
      : cd_(cd), unreadable_(std::move(unreadable)) {}
  ~ImageSectorReader() override { cdio_destroy(cd_); }

  uint32_t Read(int32_t lsn, uint32_t count, uint8_t* out) override {
    const int64_t listed = unreadable_.FirstIn(lsn, count);
    const auto readable = static_cast<uint32_t>(listed < 0 ? count : listed - lsn);
    if (readable > 0 && cdio_read_audio_sectors(cd_, out, lsn, readable) == DRIVER_OP_SUCCESS) {
      return readable;
    }
    // Sector by sector, to find the first one the image cannot give.
    for (uint32_t i = 0; i < readable; ++i) {
      uint8_t* sector = out + static_cast<size_t>(i) * CDIO_CD_FRAMESIZE_RAW;
      if (cdio_read_audio_sectors(cd_, sector, lsn + static_cast<int32_t>(i), 1) != DRIVER_OP_SUCCESS) {
        return i;
      }
    }
    return readable;
  }

 private:
  CdIo_t* cd_;
  UnreadableSectors unreadable_;
};

// Set by paranoia's callback when the sector being read could not be read or verified
// within the retries and was skipped.
thread_local bool t_sector_lost = false;

void NoteParanoiaEvent(long, paranoia_cb_mode_t mode) {
  if (mode == PARANOIA_CB_READERR || mode == PARANOIA_CB_SKIP) t_sector_lost = true;
}

class ParanoiaSectorReader final : public SectorReader {
 public:
  ParanoiaSectorReader(cdrom_drive_t* drive, cdrom_paranoia_t* paranoia)
      : drive_(drive), paranoia_(paranoia) {}
  ~ParanoiaSectorReader() override {
    cdio_paranoia_free(paranoia_);
    cdio_cddap_close(drive_);  // also closes the CdIo_t it was made from
  }

  uint32_t Read(int32_t lsn, uint32_t count, uint8_t* out) override {
    if (lsn != next_) cdio_paranoia_seek(paranoia_, lsn, SEEK_SET);
    const int retries = TrackReadLog::Instance().retries();
    for (uint32_t i = 0; i < count; ++i) {
      t_sector_lost = false;
      const int16_t* sector = cdio_paranoia_read_limited(paranoia_, NoteParanoiaEvent, retries);
      next_ = lsn + static_cast<int32_t>(i) + 1;
      if (sector == nullptr || t_sector_lost) return i;
      std::memcpy(out + static_cast<size_t>(i) * CDIO_CD_FRAMESIZE_RAW, sector,
                  CDIO_CD_FRAMESIZE_RAW);
    }
    return count;
  }

 private:
  cdrom_drive_t* drive_;
  cdrom_paranoia_t* paranoia_;
  int32_t next_ = -1;
};

std::unique_ptr<SectorReader> OpenParanoia(CdIo_t* cd) {
  cdrom_drive_t* drive = cdio_cddap_identify_cdio(cd, CDDA_MESSAGE_FORGETIT, nullptr);
  if (drive == nullptr) {
    cdio_destroy(cd);
    return nullptr;
  }
  if (cdio_cddap_open(drive) != 0) {
    cdio_cddap_close(drive);
    return nullptr;
  }
  cdrom_paranoia_t* paranoia = cdio_paranoia_init(drive);
  if (paranoia == nullptr) {
    cdio_cddap_close(drive);
    return nullptr;
  }
  cdio_paranoia_modeset(paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
  return std::make_unique<ParanoiaSectorReader>(drive, paranoia);
}

}  // namespace

std::unique_ptr<SectorReader> OpenSectorReader(const DriveInfo& drive) {
  if (drive.IsImage() && IsSheetImage(drive.path)) return OpenSheetImageReader(drive);
  CdIo_t* cd = OpenDrive(drive);
  if (cd == nullptr) return nullptr;
  if (drive.IsImage()) {
    return std::make_unique<ImageSectorReader>(cd, UnreadableSectors::ForImage(drive.path));
  }
  return OpenParanoia(cd);
}

}  // namespace qm::audio
