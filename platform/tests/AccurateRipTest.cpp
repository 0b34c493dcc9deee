// The AccurateRip checksums of each track, computed by the audio layer while a stream
// delivers the track, against whipper's independent accuraterip-checksum (its CRC32 and
// peak level against Python's zlib); the disc's AccurateRip identifiers; and the read
// offset, forced on a disc image.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "platform/AccurateRip.h"
#include "platform/audio/AccurateRipSum.h"
#include "platform/audio/PeakLevel.h"
#include "platform/tests/AudioFixture.h"
#include "tests/support/AccurateRipReference.h"

namespace qm::audio {
namespace {


using test::Frame450;
using test::WhipperChecksum;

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

  // The disc's bytes from `first` on (counted from the disc's start), silence outside it.
  std::string DiscWindow(int64_t first, int64_t length) const {
    const std::string bin = test::ReadFile(dir_ / "disc.bin");
    const int64_t size = static_cast<int64_t>(bin.size());
    const int64_t from = std::clamp<int64_t>(first, 0, size);
    const int64_t to = std::clamp<int64_t>(first + length, 0, size);
    std::string bytes(static_cast<size_t>(from - first), '\0');
    bytes += bin.substr(static_cast<size_t>(from), static_cast<size_t>(std::max<int64_t>(to - from, 0)));
    bytes.resize(static_cast<size_t>(length), '\0');
    return bytes;
  }

  std::unique_ptr<test::InsertedDisc> disc_;
};

struct Disc {
  const char* what;
  std::vector<std::string> options;
  int audio_tracks;
  uint32_t first_audio = 0;  // the first audio track's place on the disc, from 0
};

// Python's zlib and wave modules, apart from the audio layer: the CRC32 of a WAV's
// samples and their largest absolute value.
std::pair<uint32_t, uint32_t> PythonCrcAndPeak(const std::filesystem::path& wav) {
  const test::ProcessResult r = test::RunProcess(
      {"/usr/bin/python3", "-c",
       "import sys, wave, zlib, array\n"
       "w = wave.open(sys.argv[1]); data = w.readframes(w.getnframes())\n"
       "a = array.array('h', data)\n"
       "print(zlib.crc32(data), max((abs(x) for x in a), default=0))",
       wav.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  unsigned long crc = 0, peak = 0;
  EXPECT_EQ(std::sscanf(r.out.c_str(), "%lu %lu", &crc, &peak), 2) << r.out;
  return {static_cast<uint32_t>(crc), static_cast<uint32_t>(peak)};
}

TEST_F(AccurateRipTest, TrackChecksumsMatchAnIndependentImplementation) {
  const std::vector<Disc> discs = {
      {"first, middle and last tracks", {"--seconds", "3,2.5,4"}, 3},
      {"a middle track shorter than 5 frames", {"--sectors", "400,4,300"}, 3},
      {"a data track last", {"--sectors", "350,420,500", "--data", "3"}, 2},
      {"a data track first", {"--sectors", "300,350,420", "--data", "1"}, 2, 1},
  };
  for (const Disc& disc : discs) {
    SCOPED_TRACE(disc.what);
    Insert(disc.options);
    for (int n = 1; n <= disc.audio_tracks; ++n) {
      const auto track = disc.first_audio + static_cast<uint32_t>(n - 1);
      const std::string audio = Track(track);
      const auto wav = dir_ / ("track" + std::to_string(n) + ".wav");
      test::WriteFile(wav, test::CdWavHeader(static_cast<uint32_t>(audio.size())) + audio);
      const auto sums = platform::ChecksumsPiste(disc_->drive(), track);
      ASSERT_TRUE(sums.has_value()) << n;
      EXPECT_EQ(sums->v1, WhipperChecksum(wav, n, disc.audio_tracks, "--accuraterip-v1")) << n;
      EXPECT_EQ(sums->v2, WhipperChecksum(wav, n, disc.audio_tracks, "--accuraterip-v2")) << n;
      const auto [crc32, peak] = PythonCrcAndPeak(wav);
      EXPECT_EQ(sums->crc32, crc32) << n;
      EXPECT_EQ(sums->peak, peak) << n;
    }
  }
}

TEST(PeakLevel, SamplesCutBetweenBlocksAndTheLowestValueCount) {
  // Little-endian 16-bit samples: 1000, -32768, 200, -5.
  const uint8_t bytes[] = {0xe8, 0x03, 0x00, 0x80, 0xc8, 0x00, 0xfb, 0xff};
  for (size_t cut = 0; cut <= sizeof bytes; ++cut) {
    PeakLevel level;
    level.Feed(bytes, cut);
    level.Feed(bytes + cut, sizeof bytes - cut);
    EXPECT_EQ(level.Peak(), 32768u) << cut;
  }
  PeakLevel quiet;
  quiet.Feed(bytes + 4, 4);
  EXPECT_EQ(quiet.Peak(), 200u);
}

TEST(AccurateRipSum, BlocksCutInsideASampleGiveTheSameChecksums) {
  // 9000 samples of track, the only one of its disc, and the window's samples on each side.
  constexpr uint64_t kSamples = 9000;
  std::string bytes(4 * (kSamples + 2 * platform::kOffsetWindow), '\0');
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
    const platform::TrackChecksums result = sum.Result();
    return std::make_tuple(result.v1, result.v2, result.v1_decale);
  };
  const auto whole = sums({});
  // The sums at the read are those of the track between the windows.
  test::TempDir dir;
  const auto wav = dir / "track.wav";
  const std::string track = bytes.substr(4 * platform::kOffsetWindow, 4 * kSamples);
  test::WriteFile(wav, test::CdWavHeader(static_cast<uint32_t>(track.size())) + track);
  EXPECT_EQ(std::get<0>(whole), WhipperChecksum(wav, 1, 1, "--accuraterip-v1"));
  EXPECT_EQ(std::get<1>(whole), WhipperChecksum(wav, 1, 1, "--accuraterip-v2"));
  EXPECT_EQ(sums({1, 2, 3, 5, 11758, 11761, 23522, 35001}), whole);
  EXPECT_EQ(sums({3, 4, 7, 30001, 47043}), whole);
}

TEST_F(AccurateRipTest, ATrackNotReadToItsEndHasNoChecksums) {
  Insert({"--sectors", "300,200"});
  const HSTREAM stream = BASS_CD_StreamCreate(disc_->drive(), 0, BASS_STREAM_DECODE);
  char block[10240];
  ASSERT_EQ(BASS_ChannelGetData(stream, block, sizeof block), sizeof block);
  EXPECT_FALSE(platform::ChecksumsPiste(disc_->drive(), 0).has_value());
  EXPECT_FALSE(platform::ChecksumsPiste(disc_->drive(), 7).has_value());
}

// Only audio tracks count, numbered among themselves, with offsets from the disc's
// sector 0 and the real lead-out. The enhanced CD is the published example (whipper's
// test data, the request another ripper makes); the hidden-track and data-last paths are
// whipper's (its image.table.Table.accuraterip_path on the same table of contents); the
// data-first id2 follows ARver's notes (audio tracks numbered from 1 among themselves),
// where whipper, numbering them by their place on the disc, gives 00071002.
TEST_F(AccurateRipTest, DiscIdentifiersCountAudioTracksFromTheDiscsSectorZero) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::vector<uint32_t> audio;
    const char* path;
  };
  const std::vector<Case> cases = {
      {"enhanced CD, published",
       {"--silent", "--data", "13", "--leadout", "210535", "--starts",
        "150,15687,31841,51016,66616,81352,99559,116070,133243,149997,161710,177832,207256"},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       "a/5/d/dBAR-012-0013bd5a-00b8d489-c60af50d.bin"},
      {"hidden track before track 1",
       {"--silent", "--leadout", "60000", "--starts", "2400,20000,40000"},
       {0, 1, 2},
       "8/c/b/dBAR-003-0001dbc8-00061e04-1e030003.bin"},
      {"data track last",
       {"--silent", "--data", "3", "--leadout", "60000", "--starts", "150,20000,40000"},
       {0, 1},
       "4/5/7/dBAR-002-00013754-00035873-1b031e03.bin"},
      {"data track first",
       {"--silent", "--data", "1", "--leadout", "60000", "--starts", "150,2400,20000,40000"},
       {1, 2, 3},
       "8/c/b/dBAR-003-0001dbc8-00061e04-20031e04.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Insert(c.options);
    const auto id = platform::IdentifiantAccurateRip(disc_->drive());
    ASSERT_TRUE(id.has_value());
    char path[64];
    std::snprintf(path, sizeof path, "%x/%x/%x/dBAR-%03u-%08x-%08x-%08x.bin", id->id1 & 0xF,
                  id->id1 >> 4 & 0xF, id->id1 >> 8 & 0xF, id->audio_tracks, id->id1, id->id2, id->cddb);
    EXPECT_STREQ(path, c.path);
    EXPECT_EQ(platform::PistesAudio(disc_->drive()), c.audio);
  }
}

// In the one pass of the read: the v1 checksum at every offset of the window against
// whipper's on the disc's bytes read that much further on (across the neighbours, silence
// beyond the disc's ends), the offset-finding checksum at those offsets, and the CRC32
// of what was delivered. A second read at an offset gives the v2 there and leaves the
// rip's record alone.
TEST_F(AccurateRipTest, ChecksumsAtEveryOffsetOfTheWindowInTheReadsOnePass) {
  Insert({"--sectors", "460,80,470"});
  const int64_t starts[] = {0, 460, 540};
  const int64_t sectors[] = {460, 80, 470};
  for (const int32_t read_offset : {0, 667, -1200}) {
    SCOPED_TRACE(read_offset);
    platform::SetReadOffset(read_offset, /*images_too=*/true);
    for (uint32_t t = 0; t < 3; ++t) {
      SCOPED_TRACE(t);
      const std::string delivered = Track(t);
      const auto sums = platform::ChecksumsPiste(disc_->drive(), t);
      ASSERT_TRUE(sums.has_value());
      ASSERT_EQ(sums->v1_decale.size(), size_t{2 * platform::kOffsetWindow + 1});
      EXPECT_EQ(sums->V1At(0), sums->v1);
      EXPECT_EQ(sums->crc32, crc32_z(0, reinterpret_cast<const Bytef*>(delivered.data()), delivered.size()));
      EXPECT_EQ(sums->recherche_decalage.empty(), sectors[t] < 451);
      for (const int32_t d : {-2940, -1, 1, 2940}) {
        const std::string shifted = DiscWindow(starts[t] * test::kSectorBytes + int64_t{read_offset + d} * 4,
                                               sectors[t] * test::kSectorBytes);
        EXPECT_EQ(sums->V1At(d), test::WhipperChecksumOfBytes(dir_.path(), shifted, static_cast<int>(t + 1), 3, "--accuraterip-v1")) << d;
        if (!sums->recherche_decalage.empty()) {
          EXPECT_EQ(sums->recherche_decalage[static_cast<size_t>(d + platform::kOffsetWindow)], Frame450(shifted)) << d;
        }
      }
    }
  }
  platform::SetReadOffset(-1200, true);
  const auto before = platform::ChecksumsPiste(disc_->drive(), 2);
  const auto again = platform::RelirePiste(disc_->drive(), 2, 1000);
  ASSERT_TRUE(again.has_value());
  const std::string shifted = DiscWindow(540 * int64_t{test::kSectorBytes} + (-1200 + 1000) * 4,
                                         470 * int64_t{test::kSectorBytes});
  EXPECT_EQ(again->v2, test::WhipperChecksumOfBytes(dir_.path(), shifted, 3, 3, "--accuraterip-v2"));
  EXPECT_EQ(again->crc32, crc32_z(0, reinterpret_cast<const Bytef*>(shifted.data()), shifted.size()));
  EXPECT_EQ(platform::ChecksumsPiste(disc_->drive(), 2)->crc32, before->crc32);
  EXPECT_FALSE(platform::RelirePiste(disc_->drive(), 2, 0, [] { return true; }).has_value());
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
