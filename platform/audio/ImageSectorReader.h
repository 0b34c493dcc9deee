// Sectors of a disc image, read as the image holds them, except the sectors that
// QM_CD_UNREADABLE lists for it (see platform/ReadDamage.h), which read as lost; a
// sector the image's files cannot give is lost too. Each kind of image gives its raw
// sectors: a Nero image through libcdio, CUE sheets and TOC files through the image
// reader of platform/audio/image/.
#pragma once

#include "platform/audio/CdioHandle.h"
#include "platform/audio/SectorReader.h"
#include "platform/audio/UnreadableSectors.h"

namespace qm::audio {

class ImageSectorReader : public SectorReader {
 public:
  explicit ImageSectorReader(UnreadableSectors unreadable) : unreadable_(std::move(unreadable)) {}

  SectorReadReport Read(int32_t lsn, uint32_t count, uint8_t* out) final;

 protected:
  // Sectors [lsn, lsn + count) as the image holds them; false when any cannot be given.
  virtual bool ReadRaw(int32_t lsn, uint32_t count, uint8_t* out) = 0;

 private:
  // Sectors [lsn, lsn + count), none of them listed; the ones the image cannot give
  // are silence and lost.
  void ReadListedNone(int32_t lsn, uint32_t count, uint8_t* out, SectorReadReport& report);

  UnreadableSectors unreadable_;
};

// A disc image that libcdio reads (Nero).
class CdioImageSectorReader final : public ImageSectorReader {
 public:
  CdioImageSectorReader(CdioHandle cd, UnreadableSectors unreadable)
      : ImageSectorReader(std::move(unreadable)), cd_(std::move(cd)) {}

 private:
  bool ReadRaw(int32_t lsn, uint32_t count, uint8_t* out) override {
    return cdio_read_audio_sectors(cd_.get(), out, lsn, count) == DRIVER_OP_SUCCESS;
  }

  CdioHandle cd_;
};

}  // namespace qm::audio
