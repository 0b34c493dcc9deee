// The AccurateRip checksums of each track, computed by the audio layer while a stream
// delivers the track, against whipper's independent accuraterip-checksum; the disc's
// AccurateRip identifiers; and the read offset, forced on a disc image.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/AccurateRip.h"
#include "platform/audio/AccurateRipSum.h"
#include "platform/tests/AudioFixture.h"

namespace qm::audio {
namespace {


uint32_t Whipper(const std::filesystem::path& wav, int number, int tracks, const char* version) {
  const test::ProcessResult r = test::RunProcess(
      {"accuraterip-checksum", version, wav.string(), std::to_string(number), std::to_string(tracks)});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return static_cast<uint32_t>(std::strtoul(r.out.c_str(), nullptr, 16));
}

class AccurateRipTest : public AudioFixture {
 protected:
  void Insert(const std::vector<std::string>& options) {
    disc_.reset();
    disc_ = std::make_unique<test::InsertedDisc>(dir_.path(), options);
  }
  void TearDown() override {
    platform::SetReadOffset(0);
    AudioFixture::TearDown();
  }
  std::string Track(uint32_t track) {
    const HSTREAM stream = BASS_CD_StreamCreate(disc_->drive(), track, BASS_STREAM_DECODE);
    EXPECT_GT(stream, 1u);
    return ReadToEnd(stream);
  }

  std::unique_ptr<test::InsertedDisc> disc_;
};

struct Disc {
  const char* what;
  std::vector<std::string> options;
  int audio_tracks;
};

TEST_F(AccurateRipTest, TrackChecksumsMatchAnIndependentImplementation) {
  const std::vector<Disc> discs = {
      {"first, middle and last tracks", {"--seconds", "3,2.5,4"}, 3},
      {"a middle track shorter than 5 frames", {"--sectors", "400,4,300"}, 3},
      {"a data track last", {"--sectors", "350,420,500", "--data", "3"}, 2},
  };
  for (const Disc& disc : discs) {
    SCOPED_TRACE(disc.what);
    Insert(disc.options);
    for (int n = 1; n <= disc.audio_tracks; ++n) {
      const std::string audio = Track(static_cast<uint32_t>(n - 1));
      const auto wav = dir_ / ("track" + std::to_string(n) + ".wav");
      test::WriteFile(wav, test::CdWavHeader(static_cast<uint32_t>(audio.size())) + audio);
      const auto sums = platform::ChecksumsPiste(disc_->drive(), static_cast<uint32_t>(n - 1));
      ASSERT_TRUE(sums.has_value()) << n;
      EXPECT_EQ(sums->v1, Whipper(wav, n, disc.audio_tracks, "--accuraterip-v1")) << n;
      EXPECT_EQ(sums->v2, Whipper(wav, n, disc.audio_tracks, "--accuraterip-v2")) << n;
    }
  }
}

TEST(AccurateRipSum, BlocksCutInsideASampleGiveTheSameChecksums) {
  constexpr uint64_t kSamples = 16 * 588;  // 16 sectors, the only track of its disc
  std::string bytes(4 * kSamples, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
  const auto sums = [&](const std::vector<size_t>& cuts) {
    AccurateRipSum sum(kSamples, true, true);
    size_t at = 0;
    for (size_t cut : cuts) {
      sum.Feed(reinterpret_cast<const uint8_t*>(bytes.data()) + at, cut - at);
      at = cut;
    }
    sum.Feed(reinterpret_cast<const uint8_t*>(bytes.data()) + at, bytes.size() - at);
    EXPECT_TRUE(sum.Complete());
    return std::make_pair(sum.Result().v1, sum.Result().v2);
  };
  const auto whole = sums({});
  test::TempDir dir;
  const auto wav = dir / "track.wav";
  test::WriteFile(wav, test::CdWavHeader(static_cast<uint32_t>(bytes.size())) + bytes);
  EXPECT_EQ(whole, std::make_pair(Whipper(wav, 1, 1, "--accuraterip-v1"),
                                  Whipper(wav, 1, 1, "--accuraterip-v2")));
  EXPECT_EQ(sums({1, 2, 3, 5, 11758, 11761, 23522}), whole);
  EXPECT_EQ(sums({3, 4, 7, 30001}), whole);
}

TEST_F(AccurateRipTest, ATrackNotReadToItsEndHasNoChecksums) {
  Insert({"--sectors", "300,200"});
  const HSTREAM stream = BASS_CD_StreamCreate(disc_->drive(), 0, BASS_STREAM_DECODE);
  char block[10240];
  ASSERT_EQ(BASS_ChannelGetData(stream, block, sizeof block), sizeof block);
  EXPECT_FALSE(platform::ChecksumsPiste(disc_->drive(), 0).has_value());
  EXPECT_FALSE(platform::ChecksumsPiste(disc_->drive(), 7).has_value());
}

TEST_F(AccurateRipTest, DiscIdentifiersCountTheDataTrackButNotInTheTrackCount) {
  // Tracks at sectors 0, 350 and 770 (data), lead-out at 1270.
  Insert({"--sectors", "350,420,500", "--data", "3"});
  const auto id = platform::IdentifiantAccurateRip(disc_->drive());
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(id->audio_tracks, 2u);
  EXPECT_EQ(id->id1, 0u + 350 + 770 + 1270);
  EXPECT_EQ(id->id2, 1u * 1 + 350 * 2 + 770 * 3 + 1270 * 4);
  const char* cddb = BASS_CD_GetID(disc_->drive(), BASS_CDID_CDDB);
  EXPECT_EQ(id->cddb, std::strtoul(cddb, nullptr, 16));
}

TEST_F(AccurateRipTest, TheReadOffsetShiftsAcrossTracksWithSilenceAtTheDiscsEnds) {
  Insert({"--sectors", "100,80,120"});  // 300 sectors of audio
  const std::string bin = test::ReadFile(dir_ / "disc.bin");
  const int64_t disc_bytes = 300 * int64_t{test::kSectorBytes};
  // The disc's bytes from `first` on (counted from the disc's start), silence outside it.
  const auto window = [&](int64_t first, int64_t length) {
    std::string bytes;
    for (int64_t at = first; at < first + length; ++at) {
      bytes += at >= 0 && at < disc_bytes ? bin[static_cast<size_t>(at)] : '\0';
    }
    return bytes;
  };
  const int64_t starts[] = {0, 100, 180};
  const int64_t sectors[] = {100, 80, 120};
  for (const int32_t offset : {667, -1200, 30000, -30000}) {
    SCOPED_TRACE(offset);
    platform::SetReadOffset(offset, /*images_too=*/true);
    for (uint32_t t = 0; t < 3; ++t) {
      const std::string audio = Track(t);
      const std::string expected =
          window(starts[t] * test::kSectorBytes + int64_t{offset} * 4, sectors[t] * test::kSectorBytes);
      EXPECT_TRUE(audio == expected) << "track " << t;
    }
  }
  platform::SetReadOffset(667);  // the drive's offset alone leaves images as they are
  EXPECT_TRUE(Track(1) == window(100 * int64_t{test::kSectorBytes}, 80 * int64_t{test::kSectorBytes}));
}

}  // namespace
}  // namespace qm::audio
