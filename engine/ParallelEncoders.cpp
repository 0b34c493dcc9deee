// The track-mode loop, and how it keeps several encoders at work: each track's
// encoder goes on taking the track's queued audio while the next track is read, and
// the progress shown is that of the first track whose encoder has not finished.
#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Progress.h"
#include "engine/TDiscGrab.h"
#include "platform/MessagePump.h"

namespace qm::engine {
namespace {

constexpr uint32_t kMaxEncoders = 64;
// How often a rip that waits for its encoders looks at them and pumps messages.
constexpr auto kEncoderPoll = std::chrono::milliseconds(2);

}  // namespace

uint32_t TDiscGrab::EncoderCount() const {
  const uint32_t wanted =
      ParallelEncoders != 0 ? ParallelEncoders : std::max(1u, std::thread::hardware_concurrency());
  return std::min(wanted, kMaxEncoders);
}

void TDiscGrab::RippTracks(int32_t tracks) {
  if (EncFormat == 2 && EncoderCount() > 1) {
    farm_ = std::make_unique<EncoderFarm>(EncoderCount());
    farmProgress_.reset();
    farmReported_ = 0;
  }
  try {
    for (int32_t i = 0; i < tracks; ++i) {
      // A track without a name ends the rip with an error, after the tracks before it.
      const std::u16string name = TrackFileNames.at(static_cast<size_t>(i));
      if (farm_) WaitForFreeEncoder();
      if (StopRipp) break;
      RippTrack(static_cast<int32_t>(Drive), i, name);
      ++Counter;
      platform::PumpMessages();
      if (StopRipp) break;
    }
  } catch (...) {
    if (farm_) FinishEncoders();
    farm_.reset();
    throw;
  }
  if (farm_) FinishEncoders();
  farm_.reset();
}

void TDiscGrab::WaitForFreeEncoder() {
  while (farm_->Full() && !StopRipp) {
    std::this_thread::sleep_for(kEncoderPoll);
    ServeFarm();
    platform::PumpMessages();
  }
}

void TDiscGrab::FinishEncoders() {
  while (!farm_->Idle()) {
    if (StopRipp) farm_->StopFullTracks();
    std::this_thread::sleep_for(kEncoderPoll);
    ServeFarm();
    platform::PumpMessages();
  }
}

void TDiscGrab::ServeFarm() {
  // A track whose queued audio could not be kept lost its file, as a short write does.
  if (farm_->Reap()) LastError = DG_ERROR_SHORT_WRITE;
  ReportFarmProgress();
}

// Every track before the first unfinished one is reported done (100%) in track
// order, then that track's encoding progress. Figures are reported when they change:
// the rip may wait on its encoders for a while.
void TDiscGrab::ReportFarmProgress() {
  if (OnProgress == nullptr) return;
  const auto oldest = farm_->OldestUnfinished();
  const int32_t firstUnfinished = oldest ? oldest->track : Counter;
  for (; farmReported_ < firstUnfinished; ++farmReported_) {
    ReportFarmFigures(100, TotalPercent(farmReported_, TrackCount));
  }
  if (!oldest) return;
  std::optional<uint32_t> progress =
      Percent(static_cast<double>(oldest->fed), static_cast<double>(oldest->trackLength));
  if (progress && Resample) progress = RescaleForResampling(*progress, ResampleFreq, ResampleChannels);
  if (progress) ReportFarmFigures(*progress, TotalPercent(oldest->track, TrackCount));
}

void TDiscGrab::ReportFarmFigures(uint32_t progress, uint32_t total) {
  const std::pair figures{progress, total};
  if (farmProgress_ == figures) return;
  farmProgress_ = figures;
  OnProgress(Handle(), progress, total);
}

void TDiscGrab::Stream2FarmEnc(const std::u16string& SaveFileName, DWORD BASS_Channel) {
  const HENCODE encoder = static_cast<HENCODE>(RipExtEnc);
  farm_->Add(Counter, SaveFileName, encoder, trackLength_);
  uint8_t buffer[kBlockSize];
  bool stopped = false;
  while (BASS_ChannelIsActive(BASS_Channel) != BASS_ACTIVE_STOPPED) {
    // Reading the channel queues the block for the encoder.
    BASS_ChannelGetData(BASS_Channel, buffer, kBlockSize);
    platform::PumpMessages();
    if (StopRipp) {
      stopped = true;
      break;
    }
    ServeFarm();
  }
  farm_->Handover(encoder, stopped);
  RipExtEnc = 0;
}

}  // namespace qm::engine
