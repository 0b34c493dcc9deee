/*
 * Base of every decoding channel. Read trims a request to whole frames, asks the subclass's
 * Decode, advances the position and copies the bytes to each attached encoder. It fires the end
 * syncs once each time the channel stops being active.
 */
#include "platform/audio/Channel.h"

#include <algorithm>

#include "platform/audio/EncoderProcess.h"
#include "platform/audio/HandleTable.h"
#include "platform/audio/LastError.h"
#include "platform/audio/Registry.h"

namespace qm::audio {

bool ValidFormat(DWORD freq, DWORD chans, DWORD flags) {
  constexpr DWORD kMinRate = 1000, kMaxRate = 384000, kMaxChannels = 8;
  const bool twoSampleTypes = (flags & BASS_SAMPLE_8BITS) && (flags & BASS_SAMPLE_FLOAT);
  return freq >= kMinRate && freq <= kMaxRate && chans >= 1 && chans <= kMaxChannels &&
         !twoSampleTypes;
}

Channel::~Channel() { StopEncoders(); }

int64_t Channel::Read(uint8_t* buffer, uint32_t length) {
  const uint32_t frameBytes = static_cast<uint32_t>(format_.FrameBytes());
  // Example: with 4-byte frames a request of 10 bytes becomes 8; for a request under one frame,
  // Decode is never called and 0 is returned.
  length -= length % frameBytes;
  if (length == 0) {
    SetLastError(BASS_OK);
    return 0;
  }
  const int64_t got = Decode(buffer, length);
  if (got > 0) {
    position_ += static_cast<uint64_t>(got);
    for (const auto& encoder : encoders_) encoder->Write(buffer, static_cast<size_t>(got));
  }
  if (Active()) {
    endSignalled_ = false;  // a mixer that got a new source ends again later
  } else {
    FireEndSyncs();
  }
  // A negative result keeps the last error as Decode left it.
  if (got >= 0) SetLastError(BASS_OK);
  return got;
}

HSYNC Channel::AddEndSync(SYNCPROC* proc, void* user) {
  const HSYNC handle = NextHandle();
  endSyncs_.push_back({handle, proc, user});
  return handle;
}

void Channel::FireEndSyncs() {
  if (endSignalled_) return;
  endSignalled_ = true;
  // A sync procedure may add syncs or free this channel's handle: work on a copy.
  const std::vector<Sync> syncs = endSyncs_;
  // Each sync gets its own handle, the channel's handle and 0.
  for (const Sync& sync : syncs) sync.proc(sync.handle, handle_, 0, sync.user);
}

void Channel::AttachEncoder(std::shared_ptr<EncoderProcess> encoder) {
  encoders_.push_back(std::move(encoder));
}

void Channel::StopEncoders(const EncoderProcess* only) {
  for (const auto& encoder : encoders_) {
    if (only != nullptr && encoder.get() != only) continue;
    encoder->Stop();
    // Each stopped encoder also leaves the Encoders() table, by its handle, before it is dropped
    // from this channel.
    Encoders().Remove(encoder->handle());
  }
  std::erase_if(encoders_, [only](const auto& e) { return only == nullptr || e.get() == only; });
}

void Channel::DetachEncoder(const EncoderProcess* encoder) {
  // Unlike StopEncoders, this only drops the channel's reference: the encoder is neither stopped
  // nor removed from the table.
  std::erase_if(encoders_, [encoder](const auto& e) { return e.get() == encoder; });
}

bool Channel::HasRunningEncoder() const {
  return std::any_of(encoders_.begin(), encoders_.end(),
                     [](const auto& encoder) { return encoder->Running(); });
}

}  // namespace qm::audio
