// The audio layer's parts that need libavcodec, libavformat and libavutil (the WMA
// writer, the SHA-1 of MusicBrainz disc ids) live in the module libqm_av.so beside
// libqm_platform.so. It is loaded the first time one of them is needed: a program
// start never pays for those libraries and the hundred they bring.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::audio {

class WmaWriter;
struct SampleFormat;

struct AvModule {
  WmaWriter* (*openWma)(const char* path, const SampleFormat* input, uint32_t bitrateOrQuality,
                        int32_t* error);
  // The SHA-1 of [text, text + size) in base64 (28 characters and a NUL into `out`);
  // false when it could not be computed.
  bool (*sha1Base64)(const char* text, size_t size, char* out);
};

inline constexpr size_t kSha1Base64Size = 29;

// The module's functions; nullptr when it cannot be loaded.
const AvModule* LoadAvModule();

}  // namespace qm::audio
