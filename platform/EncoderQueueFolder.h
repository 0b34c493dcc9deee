// Where queued encoders (BASS_ENCODE_QUEUE) keep the audio their encoder has not
// taken yet: an unnamed file in this folder, so nothing is ever left behind. The
// system's temporary folder serves while none is set or when the folder refuses.
#pragma once

#include <string>

namespace qm::platform {

void SetEncoderQueueFolder(const std::string& folder);
std::string EncoderQueueFolder();

}  // namespace qm::platform
