// The WMA bitrate rule (WmaWriter.h), shared by the audio layer and its libav module.
#include <algorithm>

#include "platform/audio/WmaWriter.h"

namespace qm::audio {

uint32_t WmaWriter::BitrateFor(uint32_t bitrateOrQuality, uint32_t chans) {
  constexpr uint32_t kMinimum = 24000;
  uint32_t bitrate = bitrateOrQuality;
  if (bitrateOrQuality <= 100) bitrate = chans * (16000 + 1440 * bitrateOrQuality);
  return std::max(bitrate, kMinimum);
}

}  // namespace qm::audio
