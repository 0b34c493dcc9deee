// The SHA-1 digest in base64 that MusicBrainz disc ids are made of, by libavutil.
#include <cstring>

extern "C" {
#include <libavutil/base64.h>
#include <libavutil/mem.h>
#include <libavutil/sha.h>
}

#include "platform/audio/AvModule.h"

namespace {

// A SHA-1 digest is 160 bits, 20 bytes; AV_BASE64_SIZE(20) is (20 + 2) / 3 * 4 + 1 = 29, which is
// 28 base64 characters plus the terminator. The assertion keeps the caller's buffer size equal to
// that.
constexpr size_t kShaBytes = 20;
static_assert(AV_BASE64_SIZE(kShaBytes) == qm::audio::kSha1Base64Size);

}  // namespace

extern "C" __attribute__((visibility("default"))) bool qm_av_sha1_base64(const char* text,
                                                                        size_t size, char* out) {
  AVSHA* sha = av_sha_alloc();
  // If allocation fails, the function returns false and leaves `out` untouched.
  if (sha == nullptr) return false;
  uint8_t digest[kShaBytes];
  // 160 selects SHA-1 among the digest lengths that av_sha supports.
  av_sha_init(sha, 160);
  av_sha_update(sha, reinterpret_cast<const uint8_t*>(text), size);
  av_sha_final(sha, digest);
  av_free(sha);
  // av_base64_encode returns null when `out` is too small. It writes a NUL-terminated string.
  return av_base64_encode(out, qm::audio::kSha1Base64Size, digest, kShaBytes) != nullptr;
}
