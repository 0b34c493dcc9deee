// A disc read as the engine reads it: each track through a decoding track stream, in
// blocks of the engine's size. Returns the bytes the streams delivered.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio.h"

namespace qm::bench {

inline constexpr DWORD kStreamBlock = 10240;

inline uint64_t ReadTrackStream(DWORD drive, DWORD track) {
  std::vector<char> buffer(kStreamBlock);
  uint64_t total = 0;
  const HSTREAM stream = BASS_CD_StreamCreate(drive, track, BASS_STREAM_DECODE);
  while (BASS_ChannelIsActive(stream)) {
    const DWORD got = BASS_ChannelGetData(stream, buffer.data(), kStreamBlock);
    if (got != DWORD(-1)) total += got;
  }
  BASS_StreamFree(stream);
  return total;
}

inline uint64_t ReadDiscStreams(DWORD drive) {
  uint64_t total = 0;
  for (DWORD track = 0; track < static_cast<DWORD>(BASS_CD_GetTracks(drive)); ++track) {
    total += ReadTrackStream(drive, track);
  }
  return total;
}

}  // namespace qm::bench
