// The command-line encoder functions: an encoder is started on a channel and from
// then on receives every block read from that channel.
#include <mutex>
#include <string>

#include "common/TextCodec.h"
#include "platform/EncoderQueueFolder.h"
#include "platform/audio.h"
#include "platform/audio/CommandLine.h"
#include "platform/audio/LastError.h"
#include "platform/audio/Registry.h"

using namespace qm::audio;

namespace {

// Without BASS_UNICODE the command line is taken as a NUL-terminated byte string as it stands;
// with it, it is read as UTF-16 and converted by EncodeUtf8.
std::string CommandLineText(const void* cmdline, DWORD flags) {
  if (!(flags & BASS_UNICODE)) return static_cast<const char*>(cmdline);
  return qm::text::EncodeUtf8(static_cast<const char16_t*>(cmdline));
}

// Set and read under their own mutex; EncoderQueueFolder returns a copy.
std::mutex g_queueFolderMutex;
std::string g_queueFolder;

}  // namespace

namespace qm::platform {

void SetEncoderQueueFolder(const std::string& folder) {
  std::lock_guard lock(g_queueFolderMutex);
  g_queueFolder = folder;
}

std::string EncoderQueueFolder() {
  std::lock_guard lock(g_queueFolderMutex);
  return g_queueFolder;
}

}  // namespace qm::platform

// Only the raw feed (BASS_ENCODE_NOHEAD) and no encoder procedure are offered: the
// output goes where the command line says.
HENCODE BASS_Encode_Start(DWORD handle, const void* cmdline, DWORD flags, ENCODEPROC* proc,
                          void*) {
  // Order: channel lookup, argument checks, splitting, program resolution, spawn, optional queue,
  // then registration. Each failure sets the BASS error and returns handle 0.
  const auto channel = Channels().Find(handle);
  if (!channel) return Fail(BASS_ERROR_HANDLE, 0u);
  if (cmdline == nullptr || proc != nullptr || !(flags & BASS_ENCODE_NOHEAD)) {
    return Fail(BASS_ERROR_NOTAVAIL, 0u);
  }
  std::vector<std::string> argv = SplitWindowsCommandLine(CommandLineText(cmdline, flags));
  // A command line that splits into no words cannot name a program.
  if (argv.empty()) return Fail(BASS_ERROR_FILEOPEN, 0u);
  // Resolved here because posix_spawn in EncoderProcess::Start runs argv[0] as a path, without
  // searching PATH.
  argv[0] = ResolveProgram(argv[0]);
  if (argv[0].empty()) return Fail(BASS_ERROR_FILEOPEN, 0u);
  auto encoder = EncoderProcess::Start(argv);
  if (!encoder) return Fail(BASS_ERROR_FILEOPEN, 0u);
  if ((flags & BASS_ENCODE_QUEUE) && !encoder->UseQueue(qm::platform::EncoderQueueFolder())) {
    // The process just started is stopped before failing, so it does not outlive an unregistered
    // handle.
    encoder->Stop();
    return Fail(BASS_ERROR_CREATE, 0u);
  }
  // Recorded so that Stop and StopEx can find the channel again from the encoder's handle.
  encoder->set_channel(handle);
  const HENCODE encoderHandle = Encoders().Add(encoder);
  encoder->set_handle(encoderHandle);
  // Attached last, once every check has passed: from here on, every block read from the channel is
  // written to this encoder.
  channel->AttachEncoder(std::move(encoder));
  SetLastError(BASS_OK);
  return encoderHandle;
}

DWORD BASS_Encode_IsActive(DWORD handle) {
  SetLastError(BASS_OK);
  // The encoder registry is checked first, then the channel registry. A channel counts as playing
  // while any of its encoders runs.
  if (const auto encoder = Encoders().Find(handle)) {
    return encoder->Running() ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED;
  }
  if (const auto channel = Channels().Find(handle)) {
    return channel->HasRunningEncoder() ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED;
  }
  return Fail(BASS_ERROR_HANDLE, BASS_ACTIVE_STOPPED);
}

// `handle` is an encoder, or a channel whose encoders all stop.
BOOL BASS_Encode_Stop(DWORD handle) {
  // Removed from the registry first, so the handle is invalid afterwards. It is also detached from
  // its channel before Stop, so the channel writes no more blocks to it.
  if (const auto encoder = Encoders().Remove(handle)) {
    if (const auto channel = Channels().Find(encoder->channel())) {
      channel->StopEncoders(encoder.get());
    }
    encoder->Stop();
  } else if (const auto channel = Channels().Find(handle)) {
    channel->StopEncoders();
  } else {
    return Fail(BASS_ERROR_HANDLE, 0);
  }
  SetLastError(BASS_OK);
  return 1;
}

BOOL BASS_Encode_StopEx(DWORD handle, BOOL queue) {
  // Without `queue`, this is the same as BASS_Encode_Stop.
  if (!queue) return BASS_Encode_Stop(handle);
  const auto encoder = Encoders().Find(handle);
  if (!encoder) return Fail(BASS_ERROR_HANDLE, 0);
  // The encoder stays registered, so IsActive and GetCount still answer for it. An unqueued
  // encoder is only detached here, because FinishQueue does nothing without a queue.
  if (const auto channel = Channels().Find(encoder->channel())) channel->DetachEncoder(encoder.get());
  encoder->FinishQueue();
  SetLastError(BASS_OK);
  return 1;
}

QWORD BASS_Encode_GetCount(DWORD handle, DWORD count) {
  const auto encoder = Encoders().Find(handle);
  if (!encoder) return Fail(BASS_ERROR_HANDLE, QWORD(-1));
  switch (count) {
    // BASS_ENCODE_COUNT_IN gives the bytes the encoder has taken. BASS_ENCODE_COUNT_QUEUE_FAIL
    // gives the bytes its queue could not keep. Any other count fails with -1.
    case BASS_ENCODE_COUNT_IN: SetLastError(BASS_OK); return encoder->Fed();
    case BASS_ENCODE_COUNT_QUEUE_FAIL: SetLastError(BASS_OK); return encoder->Lost();
    default: return Fail(BASS_ERROR_ILLPARAM, QWORD(-1));
  }
}
