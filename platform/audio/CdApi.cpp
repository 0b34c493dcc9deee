// The CD functions: drive descriptions, the disc's tracks and identification, and
// the decoding stream of an audio track.
#include <string>

#include "platform/audio.h"
#include "platform/audio/CdStream.h"
#include "platform/audio/CdText.h"
#include "platform/audio/TrackReadLog.h"
#include "platform/audio/DriveTable.h"
#include "platform/audio/LastError.h"
#include "platform/audio/Registry.h"

using namespace qm::audio;

BOOL BASS_CD_GetInfo(DWORD drive, BASS_CD_INFO* info) {
  if (info == nullptr) return Fail(BASS_ERROR_ILLPARAM, 0);
  const DriveInfo* found = nullptr;
  if (!DriveTable::Instance().Describe(drive, found)) {
    *info = {"", "", "", "", 0};
    return Fail(BASS_ERROR_DEVICE, 0);
  }
  *info = {found->vendor.c_str(), found->product.c_str(), found->revision.c_str(),
           found->path.c_str(), found->IsImage() ? 1 : 0};
  SetLastError(BASS_OK);
  return 1;
}

int32_t BASS_CD_GetTracks(DWORD drive) {
  DiscToc toc;
  int32_t error = BASS_OK;
  if (!DriveTable::Instance().Toc(drive, toc, error)) return Fail(error, -1);
  SetLastError(BASS_OK);
  return static_cast<int32_t>(toc.tracks.size());
}

DWORD BASS_CD_GetTrackLength(DWORD drive, DWORD track) {
  TrackToc entry;
  int32_t error = BASS_OK;
  if (!DriveTable::Instance().Track(drive, track, entry, error)) return Fail(error, DWORD(-1));
  SetLastError(BASS_OK);
  // The length in bytes, sectors times kSectorBytes: the same length a CdStream of this track
  // delivers.
  return entry.sectors * kSectorBytes;
}

// The text stays valid until the thread's next call.
const char* BASS_CD_GetID(DWORD drive, DWORD id) {
  thread_local std::string text;
  // Only the CDDB, MusicBrainz and CD-Text ids are served; any other id fails before the drive is
  // touched.
  if (id != BASS_CDID_CDDB && id != BASS_CDID_MUSICBRAINZ && id != BASS_CDID_TEXT) {
    return Fail(BASS_ERROR_NOTAVAIL, nullptr);
  }
  DiscToc toc;
  int32_t error = BASS_OK;
  // The TOC is read for every id: CD-Text needs its track count, and the other two are computed
  // from it.
  if (!DriveTable::Instance().Toc(drive, toc, error)) return Fail(error, nullptr);
  if (id == BASS_CDID_TEXT) {
    DriveInfo info;
    if (!DriveTable::Instance().Find(drive, info)) return Fail(BASS_ERROR_DEVICE, nullptr);
    std::optional<std::string> cdtext =
        ReadCdText(info, static_cast<int32_t>(toc.tracks.size()));
    if (!cdtext) return Fail(BASS_ERROR_NOTAVAIL, nullptr);
    text = std::move(*cdtext);
  } else {
    // For CDDB this is the query arguments, whose leading hex digits AccurateRip's identification
    // reads as the disc's CDDB id.
    text = id == BASS_CDID_CDDB ? CddbQueryArguments(toc) : MusicBrainzDiscId(toc);
  }
  SetLastError(BASS_OK);
  return text.c_str();
}

HSTREAM BASS_CD_StreamCreate(DWORD drive, DWORD track, DWORD flags) {
  if (!Initialized()) return Fail(BASS_ERROR_INIT, 0u);
  // Only decoding streams are made; a stream meant for playback is refused.
  if (!(flags & BASS_STREAM_DECODE)) return Fail(BASS_ERROR_NOTAVAIL, 0u);
  DriveInfo info;
  if (!DriveTable::Instance().Find(drive, info)) return Fail(BASS_ERROR_DEVICE, 0u);
  DiscToc toc;
  int32_t error = BASS_OK;
  if (!DriveTable::Instance().Toc(drive, toc, error)) return Fail(error, 0u);
  // track counts from 0 here, as an index into the TOC.
  if (track >= toc.tracks.size()) return Fail(BASS_ERROR_CDTRACK, 0u);
  if (!toc.tracks[track].audio) return Fail(BASS_ERROR_NOTAUDIO, 0u);
  auto reader = OpenSectorReader(info);
  if (!reader) return Fail(BASS_ERROR_NOCD, 0u);
  // The read offset depends only on whether the drive is an image, not on which drive it is.
  const int32_t offset = TrackReadLog::Instance().OffsetFor(info.IsImage());
  const HSTREAM handle =
      AddChannel(std::make_shared<CdStream>(std::move(reader), PlanOf(toc, drive, track, offset)));
  SetLastError(BASS_OK);
  return handle;
}
