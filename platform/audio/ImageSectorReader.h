// Sectors of a disc image, read as the file holds them, except the sectors that
// QM_CD_UNREADABLE lists for it (see platform/ReadDamage.h), which read as lost.
#pragma once

#include "platform/audio/CdioHandle.h"
#include "platform/audio/SectorReader.h"
#include "platform/audio/UnreadableSectors.h"

namespace qm::audio {

class ImageSectorReader final : public SectorReader {
 public:
  ImageSectorReader(CdioHandle cd, UnreadableSectors unreadable)
      : cd_(std::move(cd)), unreadable_(std::move(unreadable)) {}

  SectorReadReport Read(int32_t lsn, uint32_t count, uint8_t* out) override;

 private:
  // Sectors [lsn, lsn + count), none of them listed; the ones the file cannot give
  // are silence and lost.
  void ReadListedNone(int32_t lsn, uint32_t count, uint8_t* out, SectorReadReport& report);

  CdioHandle cd_;
  UnreadableSectors unreadable_;
};

}  // namespace qm::audio
