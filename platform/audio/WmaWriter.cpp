/*
 * Opens a WMA writer through the av module. Without the module it reports BASS_ERROR_NOTAVAIL;
 * otherwise the module's openWma builds the writer and receives `error`.
 */
#include "platform/audio/WmaWriter.h"

#include "platform/audio.h"
#include "platform/audio/AvModule.h"

namespace qm::audio {

std::unique_ptr<WmaWriter> WmaWriter::Open(const std::string& path, const SampleFormat& input,
                                           uint32_t bitrateOrQuality, int32_t& error) {
  const AvModule* av = LoadAvModule();
  if (av == nullptr) {
    error = BASS_ERROR_NOTAVAIL;
    return nullptr;
  }
  return std::unique_ptr<WmaWriter>(av->openWma(path.c_str(), &input, bitrateOrQuality, &error));
}

}  // namespace qm::audio
