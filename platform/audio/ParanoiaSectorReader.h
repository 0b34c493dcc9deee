// Sectors of a physical drive, read through libcdio-paranoia in its full mode: overlapped
// reads verified against each other, jitter and dropped or duplicated samples corrected,
// a sector that never verifies skipped after the set retries.
//
// Unreadable sectors are not left to paranoia's skipping (which silences a whole read
// request for one bad sector, reports only its first sector, and loses its place when the
// first sector after a seek fails): the drive reads paranoia asks for go through this reader, which retries a failed request sector by sector, `retries`
// times per sector, and hands paranoia silence for a sector that never reads. Paranoia then
// verifies and places every sector as usual, and the reader knows exactly which sectors
// were lost: those whose reads failed and that paranoia delivered as that silence, and
// those paranoia skipped when their reads never agreed: from the position its callback
// gives, up to the first sector that a read of its own confirms. A sector that read
// after a failed attempt is counted as retried, not lost.
#pragma once

#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <memory>
#include <set>

#include "platform/audio/CdioHandle.h"
#include "platform/audio/SectorReader.h"

namespace qm::audio {

class ParanoiaSectorReader final : public SectorReader {
 public:
  // nullptr when paranoia cannot be set up on the drive.
  static std::unique_ptr<SectorReader> Open(CdioHandle cd, int retries);

  SectorReadReport Read(int32_t lsn, uint32_t count, uint8_t* out) override;

 private:
  struct CddaCloser {
    void operator()(cdrom_drive_t* drive) const { cdio_cddap_close(drive); }  // and its CdIo_t
  };
  struct ParanoiaFreer {
    void operator()(cdrom_paranoia_t* paranoia) const { cdio_paranoia_free(paranoia); }
  };

  explicit ParanoiaSectorReader(int retries) : retries_(retries) {}

  // The drive's read function while this reader is the thread's current one.
  static long ReadAudio(cdrom_drive_t* drive, void* buffer, lsn_t first, long count);
  static void NoteEvent(long position_words, paranoia_cb_mode_t event);
  long ReadFromDrive(uint8_t* buffer, lsn_t first, long count);
  bool ReadSectorAgain(uint8_t* sector, lsn_t lsn);
  // Whether the sector paranoia delivered is lost; counts the retried ones.
  bool Lost(int32_t lsn, const int16_t* data, SectorReadReport& report);
  // Whether the drive, read once more, gives the sector as paranoia delivered it.
  bool ReadAgrees(lsn_t lsn, const int16_t* data);

  std::unique_ptr<cdrom_drive_t, CddaCloser> drive_;
  std::unique_ptr<cdrom_paranoia_t, ParanoiaFreer> paranoia_;
  int retries_;
  int32_t next_ = -1;        // the sector paranoia returns next without a seek
  std::set<int32_t> failed_;   // sectors whose reads failed, not yet delivered
  std::set<int32_t> skipped_;  // sectors paranoia skipped, not yet delivered
  bool afterSkip_ = false;     // the sectors delivered since a skip were not verified
};

}  // namespace qm::audio
