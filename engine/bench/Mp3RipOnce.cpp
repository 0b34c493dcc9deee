// One whole-disc MP3 rip of a disc image through the engine, as the program makes it
// (track mode, lame at --alt-preset 320), for timing from outside:
//
//   engine_mp3_rip IMAGE.cue OUTDIR ENCODERS [--speed X]
//
// ENCODERS goes to DiscGrab_SetParallelEncoders (0 = one per core, 1 = one track
// after another). --speed X reads no faster than an X-speed drive (X x 176400
// bytes a second), by waiting in the message pump the engine calls after every
// block. Prints the seconds from the start to the last block read and to the end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/DiscGrabDefs.h"
#include "common/TextCodec.h"
#include "platform/MessagePump.h"
#include "platform/audio.h"

namespace {

namespace dg = DiscGrabDefs;
using Clock = std::chrono::steady_clock;

constexpr double kCdBytesPerSecond = 176400.0;

// The reading as the pump sees it: the channel of the track being read and the
// bytes of the tracks before it.
struct Reading {
  Clock::time_point start = Clock::now();
  Clock::time_point lastBlock = Clock::now();
  double speed = 0;  // 0: as fast as the image reads
  DWORD channel = 0;
  QWORD before = 0;
  QWORD current = 0;
} g_reading;

void DG_STDCALL OnChannel(TDiscGrabHandle, uint32_t channel, int32_t) {
  g_reading.before += g_reading.current;
  g_reading.current = 0;
  g_reading.channel = channel;
}

void Throttle(void*) {
  const QWORD position = BASS_ChannelGetPosition(g_reading.channel, BASS_POS_BYTE);
  if (position == QWORD(-1) || position == g_reading.current) return;
  g_reading.current = position;
  g_reading.lastBlock = Clock::now();
  if (g_reading.speed <= 0) return;
  const double due = static_cast<double>(g_reading.before + position) /
                     (kCdBytesPerSecond * g_reading.speed);
  std::this_thread::sleep_until(g_reading.start + std::chrono::duration<double>(due));
  g_reading.lastBlock = Clock::now();
}

double Seconds(Clock::time_point t) {
  return std::chrono::duration<double>(t - g_reading.start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s IMAGE.cue OUTDIR ENCODERS [--speed X]\n", argv[0]);
    return 2;
  }
  if (argc >= 6 && std::string(argv[4]) == "--speed") g_reading.speed = std::atof(argv[5]);
  setenv("QM_CD_IMAGES", argv[1], 1);
  const std::filesystem::path out = argv[2];
  std::filesystem::create_directories(out);
  if (!dg::LoadDiscGrabLibrary() || dg::DiscGrab_SetParallelEncoders == nullptr) return 1;
  BASS_Init(-1, 44100, 0, nullptr, nullptr);
  DWORD drive = 0;
  for (BASS_CD_INFO info{}; BASS_CD_GetInfo(drive, &info); ++drive) {
    if (std::string(info.path) == argv[1]) break;
  }
  const TDiscGrabHandle ripper = dg::DiscGrab_Create();
  const std::u16string cmdLine = u"lame --alt-preset 320 -r - \"{o}\"";
  TDiscGrabParams params{};
  params.Drive = drive;
  params.EncFormat = 2;
  params.EncCmdLine = cmdLine.c_str();
  params.EncoderPriority = NORMAL_PRIORITY_CLASS;
  dg::DiscGrab_SetParams(ripper, params);
  dg::DiscGrab_SetParallelEncoders(ripper, static_cast<uint32_t>(std::atoi(argv[3])));
  dg::DiscGrab_SetGetChannelCallback(ripper, OnChannel);
  const int32_t tracks = BASS_CD_GetTracks(drive);
  for (int32_t n = 1; n <= tracks; ++n) {
    const auto name = out / ("Track" + std::to_string(n) + ".mp3");
    dg::DiscGrab_AddTracks(ripper, qm::text::DecodeUtf8(name.string()).c_str());
  }
  qm::platform::SetMessagePump(Throttle, nullptr);
  g_reading.start = Clock::now();
  const bool ripped = dg::DiscGrab_Ripp(ripper) != 0;
  const Clock::time_point end = Clock::now();
  std::printf("tracks %d  last block read %.2f s  end %.2f s\n", tracks, Seconds(g_reading.lastBlock),
              Seconds(end));
  dg::DiscGrab_Free(ripper);
  BASS_Free();
  return ripped ? 0 : 1;
}
