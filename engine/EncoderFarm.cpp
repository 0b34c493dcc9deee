/*
 * Keeps a list of track jobs, each holding a queued encoder and its output file. Add records a job
 * as still reading. Handover marks the reading as over and lets the encoder finish on its queue.
 * Reap then drops jobs whose encoders have stopped. OldestUnfinished reads the input count of the
 * front job. StopFullTracks and the destructor stop encoders and delete their files.
 */
#include "engine/EncoderFarm.h"

#include <filesystem>

#include "common/TextCodec.h"
#include "platform/EncoderQueueFolder.h"

namespace qm::engine {
namespace {

// The name's UTF-8 bytes become the path.
std::filesystem::path PathOf(const std::u16string& file) {
  return std::filesystem::path(text::EncodeUtf8(file));
}

// The error_code overload reports a missing or unremovable file instead of throwing, and the
// result is ignored, so the destructor and a stop go on.
void RemoveFile(const std::u16string& file) {
  std::error_code ignored;
  std::filesystem::remove(PathOf(file), ignored);
}

}  // namespace

EncoderFarm::~EncoderFarm() {
  for (const Job& job : jobs_) Abandon(job);
}

// The output's folder is the host's temporary folder (the program's Temp).
void EncoderFarm::PrepareQueue(const std::u16string& file) {
  platform::SetEncoderQueueFolder(PathOf(file).parent_path().string());
}

void EncoderFarm::Add(int32_t track, const std::u16string& file, HENCODE encoder,
                      DWORD trackLength) {
  jobs_.push_back({track, file, encoder, trackLength});
}

void EncoderFarm::Handover(HENCODE encoder, bool cutShort) {
  for (Job& job : jobs_) {
    if (job.encoder != encoder) continue;
    job.reading = false;
    job.cutShort = cutShort;
    // Every job with this handle is marked, though a handle is added once per track.
    BASS_Encode_StopEx(encoder, 1);
  }
}

bool EncoderFarm::Reap() {
  bool lostAudio = false;
  std::erase_if(jobs_, [&lostAudio](const Job& job) {
    // A job stays while its track is still read or its encoder still runs.
    if (job.reading || BASS_Encode_IsActive(job.encoder) != BASS_ACTIVE_STOPPED) return false;
    if (BASS_Encode_GetCount(job.encoder, BASS_ENCODE_COUNT_QUEUE_FAIL) > 0) {
      lostAudio = true;
      RemoveFile(job.file);
    }
    BASS_Encode_Stop(job.encoder);
    return true;
  });
  return lostAudio;
}

std::optional<EncoderFarm::Oldest> EncoderFarm::OldestUnfinished() const {
  if (jobs_.empty()) return std::nullopt;
  const Job& job = jobs_.front();
  const QWORD fed = BASS_Encode_GetCount(job.encoder, BASS_ENCODE_COUNT_IN);
  // A failed count (-1) shows as 0 bytes fed. The front job is the oldest, since jobs are added in
  // track order and only removed.
  return Oldest{job.track, fed == QWORD(-1) ? 0 : fed, job.trackLength};
}

void EncoderFarm::StopFullTracks() {
  std::erase_if(jobs_, [](const Job& job) {
    // Only the track whose reading was stopped is kept.
    if (job.cutShort) return false;
    Abandon(job);
    return true;
  });
}

void EncoderFarm::Abandon(const Job& job) {
  BASS_Encode_Stop(job.encoder);
  RemoveFile(job.file);
}

}  // namespace qm::engine
