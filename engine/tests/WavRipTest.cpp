/*
 * Drives the ripper's C interface against a simulated disc of three audio tracks (75, 100 and 60
 * sectors) and checks the WAV files, progress reports and stream callbacks it produces. Each test
 * sets parameters, names the outputs, rips, then compares the files byte for byte with the disc
 * image through BinBytes and a 44-byte CD header. Every check here treats -1 from the interface as
 * success and 0 as failure. Stops come either from the recorder's call counter or from a message
 * pump hook, and a child process covers the file-size limit.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "engine/tests/EngineFixture.h"
#include "platform/MessagePump.h"

namespace qm::engine {
namespace {

// Sector counts per track, matching the --sectors option passed to InsertDisc.
constexpr uint32_t kSectors[] = {75, 100, 60};
// Running sums of kSectors (0, 0 + 75, 75 + 100), so track t's bytes start at sector kStarts[t]
// and the disc ends at sector 235.
constexpr uint32_t kStarts[] = {0, 75, 175};


class WavRipTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Every test of this fixture starts with the same three-track disc, inserted after the base
    // fixture has set up the ripper.
    InsertDisc({"--sectors", "75,100,60"});
  }
};

// In track mode with output kind 1, each file is its track's sectors after the 44-byte header:
// track 1 holds 100 × 2352 = 235200 data bytes.
TEST_F(WavRipTest, TrackModeWritesOneExactWavPerTrack) {
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, Params(false, 1)), -1);
  const auto names = AddTrackNames(3, "wav");
  ASSERT_EQ(dg::DiscGrab_Ripp(ripper_), -1);
  for (int t = 0; t < 3; ++t) {
    const uint32_t length = kSectors[t] * test::kSectorBytes;
    const std::string wav = test::ReadFile(names[t]);
    ASSERT_EQ(wav.size(), length + 44u);
    EXPECT_EQ(wav.substr(0, 44), test::CdWavHeader(length));
    EXPECT_TRUE(wav.substr(44) == BinBytes(kStarts[t], kSectors[t])) << "track " << t;
  }
  EXPECT_EQ(dg::DiscGrab_GetLastError(ripper_), 0);
  ASSERT_FALSE(recorder_.progress.empty());
  EXPECT_EQ(recorder_.progress.back(), std::make_pair(100u, 100u));
  EXPECT_EQ(recorder_.progress[0].second, 0u);
  bool sawSecondTrack = false, sawThirdTrack = false;
  for (const auto& [progress, total] : recorder_.progress) {
    EXPECT_LE(progress, 100u);
    // The second value of a progress pair moves with the track being ripped: 0 on the first, then
    // 33 and 67, a third of 100 per track.
    sawSecondTrack |= total == 33;
    sawThirdTrack |= total == 67;
  }
  EXPECT_TRUE(sawSecondTrack && sawThirdTrack);

  // Each track's CD stream was handed to the callback and is released after the track.
  ASSERT_EQ(recorder_.channels.size(), 3u);
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(recorder_.channels[t].second, t);
    // BASS_ChannelGetPosition returns -1 for a handle that no longer exists, so this shows each
    // track's stream was freed once its track was done.
    EXPECT_EQ(BASS_ChannelGetPosition(recorder_.channels[t].first, BASS_POS_BYTE), QWORD(-1));
  }
}

TEST_F(WavRipTest, UnreadableSectorsKeepEveryWavAtItsLengthWithSilenceInTheirPlace) {
  // Sectors 70-79 straddle tracks 1 and 2; 230-234 end the disc.
  test::ScopedEnvironment environment;
  // The variable names the image's cue file and lists inclusive sector ranges that fail to read.
  environment.Set("QM_CD_UNREADABLE", disc_->cue().string() + "=70-79,230-234");
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, Params(false, 1)), -1);
  const auto names = AddTrackNames(3, "wav");
  ASSERT_EQ(dg::DiscGrab_Ripp(ripper_), -1);
  // Restored right after the rip so that the ranges reach no later read.
  environment.Restore();
  const std::string kSector(test::kSectorBytes, '\0');
  const auto silence = [&](uint32_t sectors) {
    std::string s;
    for (uint32_t i = 0; i < sectors; ++i) s += kSector;
    return s;
  };
  // Split by track: 70-74 fall in track 0 (sectors 0-74); 75-79 open track 1, whose readable part
  // is 80-174, 95 sectors; 230-234 close track 2 after 175-229, 55 sectors. Each lost sector
  // becomes 2352 zero bytes.
  const std::vector<std::string> expected = {
      BinBytes(0, 70) + silence(5),
      silence(5) + BinBytes(80, 95),
      BinBytes(175, 55) + silence(5),
  };
  for (int t = 0; t < 3; ++t) {
    const std::string wav = test::ReadFile(names[t]);
    ASSERT_EQ(wav.size(), kSectors[t] * test::kSectorBytes + 44u) << t;
    EXPECT_TRUE(wav.substr(44) == expected[t]) << "track " << t;
  }
}

TEST_F(WavRipTest, AlbumModeWritesTheWholeDiscIntoOneFile) {
  const auto album = dir_ / "album.wav";
  // Were the old file kept and appended to, it would be 500000 bytes longer than 44 + 235 × 2352,
  // and the size check would fail.
  test::WriteFile(album, std::string(500000, 'x'));  // replaced, not appended to
  SetAlbumFile(album);
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, Params(true, 1)), -1);
  ASSERT_EQ(dg::DiscGrab_Ripp(ripper_), -1);
  const uint32_t total = (75 + 100 + 60) * test::kSectorBytes;
  const std::string wav = test::ReadFile(album);
  ASSERT_EQ(wav.size(), 44u + total);
  EXPECT_EQ(wav.substr(0, 44), test::CdWavHeader(total));
  EXPECT_TRUE(wav.substr(44) == BinBytes(0, 235));
  ASSERT_EQ(recorder_.channels.size(), 3u);
  // In album mode the callback still runs once per track, each time with the one stream and -1 as
  // the track index.
  for (const auto& [channel, track] : recorder_.channels) {
    EXPECT_EQ(channel, recorder_.channels[0].first) << "always the whole-disc stream";
    EXPECT_EQ(track, -1);
  }
  EXPECT_EQ(recorder_.progress.back(), std::make_pair(100u, 100u));
}

TEST_F(WavRipTest, AStopAfterTheFirstBlockLeavesAShortWellFormedFile) {
  // A stop at the first recorder call still lets the first 10240-byte block reach the file, with
  // the header sized to it, and no file is made for the other tracks.
  recorder_.stopAtCall = 1;
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, Params(false, 1)), -1);
  const auto names = AddTrackNames(3, "wav");
  ASSERT_EQ(dg::DiscGrab_Ripp(ripper_), -1);
  const std::string wav = test::ReadFile(names[0]);
  ASSERT_EQ(wav.size(), 44u + 10240u);
  EXPECT_EQ(wav.substr(0, 44), test::CdWavHeader(10240));
  EXPECT_FALSE(std::filesystem::exists(names[1]));
  EXPECT_FALSE(std::filesystem::exists(names[2]));
  // The final (100, 100) report still comes after a stop, and a stop sets no error.
  EXPECT_EQ(recorder_.progress.back(), std::make_pair(100u, 100u));
  EXPECT_EQ(dg::DiscGrab_GetLastError(ripper_), 0);
}

TEST_F(WavRipTest, AStopInAlbumModeClosesTheFileWithWhatWasRead) {
  // Two calls per block (the stream procedure and the loop): block 25 is in the second track.
  recorder_.stopAtCall = 50;
  const auto album = dir_ / "album.wav";
  SetAlbumFile(album);
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, Params(true, 1)), -1);
  ASSERT_EQ(dg::DiscGrab_Ripp(ripper_), -1);
  const std::string wav = test::ReadFile(album);
  // Call 50 falls on block 25, about 25 × 10240 = 256000 bytes read: past track 0's 176400 bytes,
  // short of the 411600 that end track 1.
  EXPECT_GT(wav.size(), 44u + 75u * test::kSectorBytes);
  EXPECT_LT(wav.size(), 44u + 175u * test::kSectorBytes);
  // Offset 40 holds the data chunk's size, which must match the bytes actually written.
  EXPECT_EQ(Field32(wav, 40), wav.size() - 44);
  EXPECT_TRUE(wav.substr(44) == BinBytes(0, 235).substr(0, wav.size() - 44));
  EXPECT_EQ(recorder_.progress.back(), std::make_pair(100u, 100u));
}

// A stop seen on the very block that ends a track (asked from the pump just before
// it) leaves no trace in the next rip of the same object: every track is in it.
TEST_F(WavRipTest, AStopOnTheBlockThatEndsATrackDoesNotSkipATrackOfTheNextRip) {
  // Counts message pump calls and stops the given ripper on the stopAt-th one; the pump reaches
  // this state through its context pointer.
  struct StopAtPump {
    TDiscGrabHandle ripper;
    int calls = 0;
    int stopAt = 0;
  } pump{ripper_, 0, 0};
  // The disc loop pumps once at its start, then before every block; track 0 (75
  // sectors) ends with its 18th block.
  pump.stopAt = 1 + (75 * test::kSectorBytes + 10239) / 10240;
  platform::SetMessagePump(
      [](void* context) {
        auto& state = *static_cast<StopAtPump*>(context);
        if (++state.calls == state.stopAt) dg::DiscGrab_StopRipp(state.ripper);
      },
      &pump);
  const auto album = dir_ / "album.wav";
  SetAlbumFile(album);
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, Params(true, 1)), -1);
  EXPECT_EQ(dg::DiscGrab_Ripp(ripper_), -1);
  // Cleared before the second rip, so that it runs with no pump and nothing stops it.
  platform::SetMessagePump(nullptr, nullptr);
  // The stop takes effect once the block that ends track 0 is written, so the file holds that
  // track whole.
  EXPECT_EQ(std::filesystem::file_size(album), 44u + 75u * test::kSectorBytes);

  // Same ripper, same parameters: the stop from the first rip must not carry over into this one.
  ASSERT_EQ(dg::DiscGrab_Ripp(ripper_), -1);
  const std::string wav = test::ReadFile(album);
  ASSERT_EQ(wav.size(), 44u + 235u * test::kSectorBytes);
  EXPECT_TRUE(wav.substr(44) == BinBytes(0, 235));
}

TEST_F(WavRipTest, AStopAskedBeforeTheRipIsForgotten) {
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, Params(false, 1)), -1);
  const auto names = AddTrackNames(3, "wav");
  // A stop with no rip running is accepted, yet the rip that follows still writes the last track
  // whole.
  ASSERT_EQ(dg::DiscGrab_StopRipp(ripper_), -1);
  ASSERT_EQ(dg::DiscGrab_Ripp(ripper_), -1);
  EXPECT_EQ(std::filesystem::file_size(names[2]), 44u + 60u * test::kSectorBytes);
}

TEST_F(WavRipTest, AnUnknownOutputKindOpensEachTrackButWritesNothing) {
  // With 7 as the output kind, each track's stream still reaches the callback, but no file is
  // created and the only progress report is the final one.
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, Params(false, 7)), -1);
  const auto names = AddTrackNames(3, "out");
  ASSERT_EQ(dg::DiscGrab_Ripp(ripper_), -1);
  EXPECT_EQ(recorder_.channels.size(), 3u);
  for (const auto& name : names) EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_EQ(recorder_.progress, (std::vector<std::pair<uint32_t, uint32_t>>{{100, 100}}));
}

TEST_F(WavRipTest, FewerNamesThanTracksFailsAfterTheNamedTracks) {
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, Params(false, 1)), -1);
  const auto names = AddTrackNames(2, "wav");
  // With two names for three tracks, the first two tracks are ripped, then the rip fails without
  // the final (100, 100) report.
  EXPECT_EQ(dg::DiscGrab_Ripp(ripper_), 0);
  EXPECT_TRUE(std::filesystem::exists(names[0]));
  EXPECT_TRUE(std::filesystem::exists(names[1]));
  ASSERT_FALSE(recorder_.progress.empty());
  EXPECT_NE(recorder_.progress.back(), std::make_pair(100u, 100u)) << "no final call";
}

TEST_F(WavRipTest, ResamplingTo48000MonoDescribesTheMixerInTheHeader) {
  TDiscGrabParams params = Params(false, 1);
  params.Resample = 1;
  params.ResampleFreq = 48000;
  params.ResampleChannels = 1;
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, params), -1);
  dg::DiscGrab_ClearTracks(ripper_);
  const auto wavPath = dir_ / "resampled.wav";
  // Track 0 alone, 75 sectors, ripped straight to a path given as UTF-16.
  ASSERT_EQ(dg::DiscGrab_RippTrack(ripper_, 0, text::DecodeUtf8(wavPath.string()).c_str()), -1);
  const std::string wav = test::ReadFile(wavPath);
  EXPECT_EQ(Field16(wav, 22), 1u);
  EXPECT_EQ(Field32(wav, 24), 48000u);
  // Header offsets 22, 24, 28, 32 and 34 hold the channels, the rate, the bytes per second (48000
  // × 1 × 2), the block size and the bits per sample.
  EXPECT_EQ(Field32(wav, 28), 96000u);
  EXPECT_EQ(Field16(wav, 32), 2u);
  EXPECT_EQ(Field16(wav, 34), 16u);
  EXPECT_EQ(Field32(wav, 40), wav.size() - 44);
  // 176400 bytes at 44100 Hz stereo 16-bit are one second, which is 96000 bytes at 48000 Hz mono;
  // the mixer may round by a few bytes.
  EXPECT_NEAR(static_cast<double>(wav.size() - 44), 75 * 2352 * 48000.0 / 44100 / 2, 8);
  // Progress of the resampled channel is brought back to the track's own scale.
  ASSERT_GE(recorder_.progress.size(), 2u);
  // Leaving the final (100, 100) aside, the last report reaches 99 or more, even though the
  // mixer's output length differs from the track's.
  EXPECT_GE(recorder_.progress[recorder_.progress.size() - 2].first, 99u);
}

TEST_F(WavRipTest, AFloatMixerIsDescribedAsFloatInAlbumMode) {
  SetAlbumFile(dir_ / "album.wav");
  TDiscGrabParams params = Params(true, 1);
  params.Resample = 1;
  params.ResampleFreq = 96000;
  params.ResampleFlags = BASS_SAMPLE_FLOAT;
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, params), -1);
  ASSERT_EQ(dg::DiscGrab_Ripp(ripper_), -1);
  const std::string wav = test::ReadFile(dir_ / "album.wav");
  // Format 3 is IEEE float: 2 channels of 4-byte samples give 8-byte frames and 768000 bytes per
  // second.
  EXPECT_EQ(Field16(wav, 20), 3u);
  EXPECT_EQ(Field16(wav, 22), 2u);
  EXPECT_EQ(Field32(wav, 24), 96000u);
  EXPECT_EQ(Field32(wav, 28), 96000u * 8);
  EXPECT_EQ(Field16(wav, 32), 8u);
  EXPECT_EQ(Field16(wav, 34), 32u);
  // The 552720 source bytes are 3.13 s; at 96000 Hz with 8 bytes a frame that is 552720 × 96000 /
  // 44100 × 2 bytes.
  EXPECT_NEAR(static_cast<double>(wav.size() - 44), 235 * 2352 * 96000.0 / 44100 * 2, 64);
}

TEST_F(WavRipTest, AnUnwritableFileEndsTheRipWithFailure) {
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, Params(false, 1)), -1);
  dg::DiscGrab_ClearTracks(ripper_);
  // The directory "no" under the test folder is never made, so the file cannot be created and the
  // rip returns 0.
  dg::DiscGrab_AddTracks(ripper_, text::DecodeUtf8((dir_ / "no" / "t.wav").string()).c_str());
  EXPECT_EQ(dg::DiscGrab_Ripp(ripper_), 0);
  // A fresh object rips in album mode to an empty file name: the creation fails too.
  const TDiscGrabHandle fresh = dg::DiscGrab_Create();
  EXPECT_EQ(dg::DiscGrab_Ripp(fresh), 0);
  dg::DiscGrab_Free(fresh);
}

// The disc-full case: a file size limit makes the writes short. Runs in a child
// process (the limit would hold for the whole test program) and exits 0 when right.
void RipTrackUnderFileSizeLimit(TDiscGrabHandle ripper, const std::filesystem::path& wavPath) {
  // With SIGXFSZ ignored, a write past the limit comes back short instead of killing the process.
  signal(SIGXFSZ, SIG_IGN);
  // Room for the header plus 50000 data bytes, while track 1's 235200 bytes run past it.
  const rlimit limit{44 + 50000, 44 + 50000};
  setrlimit(RLIMIT_FSIZE, &limit);
  const std::u16string name = text::DecodeUtf8(wavPath.string());
  const bool opened = dg::DiscGrab_RippTrack(ripper, 1, name.c_str()) == -1;
  const std::string wav = test::ReadFile(wavPath);
  const bool ok = opened && dg::DiscGrab_GetLastError(ripper) == 2 && wav.size() == 44 + 50000 &&
                  Field32(wav, 40) == 50000 && Field32(wav, 4) == 50036;
  std::exit(ok ? 0 : 1);
}

TEST_F(WavRipTest, AShortWriteSetsError2AndPatchesTheSizesToWhatWasWritten) {
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, Params(false, 1)), -1);
  // EXPECT_EXIT runs the function in a child process, so the limit and the ignored signal end with
  // it.
  EXPECT_EXIT(RipTrackUnderFileSizeLimit(ripper_, dir_ / "short.wav"),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(WavRipTest, AnEmptyDriveRipsNothingAndStillEnds) {
  // With the fixture's disc removed and only this image path offered, the drive reads as empty: no
  // stream, just the final report.
  disc_.reset();
  test::ScopedCdImages empty({dir_ / "no-disc.cue"});
  TDiscGrabParams params = Params(false, 1);
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, params), -1);
  EXPECT_EQ(dg::DiscGrab_Ripp(ripper_), -1);
  EXPECT_EQ(recorder_.progress, (std::vector<std::pair<uint32_t, uint32_t>>{{100, 100}}));
  EXPECT_TRUE(recorder_.channels.empty());
}

// SetUp inserts no disc here, so each test inserts its own disc with a data track.
class DataTrackRipTest : public EngineTest {};

TEST_F(DataTrackRipTest, TrackModeSkipsADataTrackWithError17) {
  InsertDisc({"--sectors", "75,60,40", "--data", "3"});
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, Params(false, 1)), -1);
  const auto names = AddTrackNames(3, "wav");
  ASSERT_EQ(dg::DiscGrab_Ripp(ripper_), -1);
  EXPECT_TRUE(std::filesystem::exists(names[0]));
  EXPECT_TRUE(std::filesystem::exists(names[1]));
  EXPECT_FALSE(std::filesystem::exists(names[2]));
  // A data track sets BASS_ERROR_NOTAUDIO, yet the rip goes on and succeeds; ripping that track
  // alone fails while track 0 still rips.
  EXPECT_EQ(dg::DiscGrab_GetLastError(ripper_), BASS_ERROR_NOTAUDIO);
  const std::u16string one = text::DecodeUtf8((dir_ / "one.wav").string());
  EXPECT_EQ(dg::DiscGrab_RippTrack(ripper_, 2, one.c_str()), 0);
  EXPECT_EQ(dg::DiscGrab_RippTrack(ripper_, 0, one.c_str()), -1);
  EXPECT_EQ(recorder_.progress.back(), std::make_pair(100u, 100u));
}

TEST_F(DataTrackRipTest, AlbumModeSkipsALeadingDataTrackAndStillWritesTheFile) {
  InsertDisc({"--sectors", "40,75,60", "--data", "1"});
  const auto album = dir_ / "album.wav";
  SetAlbumFile(album);
  ASSERT_EQ(dg::DiscGrab_SetParams(ripper_, Params(true, 1)), -1);
  ASSERT_EQ(dg::DiscGrab_Ripp(ripper_), -1);
  const std::string wav = test::ReadFile(album);
  // Since track 0 is data, the album holds the 135 audio sectors from sector 40 on.
  ASSERT_EQ(wav.size(), 44u + 135u * test::kSectorBytes);
  EXPECT_EQ(wav.substr(0, 44), test::CdWavHeader(135 * test::kSectorBytes));
  EXPECT_TRUE(wav.substr(44) == BinBytes(40, 135));
  EXPECT_EQ(dg::DiscGrab_GetLastError(ripper_), 0) << "a data track is skipped silently";
}

}  // namespace
}  // namespace qm::engine
