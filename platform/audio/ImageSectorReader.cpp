/*
 * Splits each read at the listed unreadable sectors: the stretches between them come from the
 * image, and each listed sector is zeroed and reported lost in its place, which keeps report.lost
 * ascending.
 */
#include "platform/audio/ImageSectorReader.h"

#include <cstring>

namespace qm::audio {
namespace {

uint8_t* SectorAt(uint8_t* out, uint32_t index) {
  return out + size_t{index} * CDIO_CD_FRAMESIZE_RAW;
}

}  // namespace

SectorReadReport ImageSectorReader::Read(int32_t lsn, uint32_t count, uint8_t* out) {
  SectorReadReport report;
  uint32_t done = 0;
  while (done < count) {
    const int32_t at = lsn + static_cast<int32_t>(done);
    // Negative when no sector in the rest of the request is listed. For lsn 100, count 5 and 102
    // listed: 100 and 101 are read, 102 is zeroed and lost, and the loop resumes at 103.
    const int64_t listed = unreadable_.FirstIn(at, count - done);
    const auto readable = static_cast<uint32_t>(listed < 0 ? count - done : listed - at);
    ReadListedNone(at, readable, SectorAt(out, done), report);
    done += readable;
    if (done < count) {  // the listed sector
      std::memset(SectorAt(out, done), 0, CDIO_CD_FRAMESIZE_RAW);
      report.lost.push_back(lsn + static_cast<int32_t>(done));
      ++done;
    }
  }
  return report;
}

void ImageSectorReader::ReadListedNone(int32_t lsn, uint32_t count, uint8_t* out,
                                       SectorReadReport& report) {
  // Count is 0 when a listed sector sits right at `at`; only a failed whole-stretch read falls
  // through to the per-sector loop.
  if (count == 0 || ReadRaw(lsn, count, out)) return;
  // Sector by sector, to lose only the ones the image cannot give.
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t sector = lsn + static_cast<int32_t>(i);
    if (!ReadRaw(sector, 1, SectorAt(out, i))) {
      std::memset(SectorAt(out, i), 0, CDIO_CD_FRAMESIZE_RAW);
      report.lost.push_back(sector);
    }
  }
}

}  // namespace qm::audio
