// Rips through the path a real CD takes: the drive seam presents a disc image as a
// physical drive, the audio layer reads it through libcdio-paranoia, the engine writes
// each track to WAV. Every track must come out at its exact length, equal to the BIN but
// for the silence put where sectors were lost, and the record of each track must name
// exactly that silence, in logical sectors of the disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/tests/EngineFixture.h"
#include "platform/AccurateRip.h"
#include "platform/ReadDamage.h"
#include "tests/support/SeamDisc.h"

namespace qm::engine {
namespace {

using platform::DamagedRange;

constexpr int64_t kSectorSamples = 588;
constexpr uint32_t kStarts[] = {0, 400, 700};
constexpr uint32_t kSectors[] = {400, 300, 300};
constexpr uint32_t kDiscSectors = 1000;

class DriveRipTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    seam_ = std::make_unique<test::SeamDisc>(dir_.path(), std::vector<std::string>{"--sectors", "400,300,300"});
    drive_ = seam_->drive();
    bin_ = seam_->Bin();
    platform::SetReadRetries(20);
  }
  void TearDown() override {
    platform::SetReadOffset(0);
    EngineTest::TearDown();
  }

  // The tracks' audio as ripped to WAV.
  std::vector<std::string> RipTracks() {
    EXPECT_EQ(dg::DiscGrab_SetParams(ripper_, Params(false, 1)), -1);
    const auto names = AddTrackNames(3, "wav");
    EXPECT_EQ(dg::DiscGrab_Ripp(ripper_), -1);
    std::vector<std::string> audio;
    for (const auto& name : names) {
      const std::string wav = test::ReadFile(name);
      audio.push_back(wav.size() >= 44 ? wav.substr(44) : std::string());
    }
    return audio;
  }

  // Track t as a drive with that read offset delivers the BIN with the `lost` sectors
  // silent: silence before the disc and after its end.
  std::string Expected(int t, const std::set<int64_t>& lost, int64_t offset) const {
    std::string disc = bin_;
    for (const int64_t sector : lost) {
      disc.replace(static_cast<size_t>(sector) * test::kSectorBytes, test::kSectorBytes,
                   test::kSectorBytes, '\0');
    }
    std::string track;
    const int64_t first = int64_t{kStarts[t]} * kSectorSamples + offset;
    for (int64_t sample = first; sample < first + kSectors[t] * kSectorSamples; ++sample) {
      const bool on_disc = sample >= 0 && sample < int64_t{kDiscSectors} * kSectorSamples;
      track += on_disc ? disc.substr(static_cast<size_t>(sample) * 4, 4) : std::string(4, '\0');
    }
    return track;
  }

  // The track's sectors (logical sectors of the disc) that hold some of the silence of
  // the `lost` sectors, as ranges.
  static std::vector<DamagedRange> ExpectedRanges(int t, const std::set<int64_t>& lost,
                                                  int64_t offset) {
    std::set<int64_t> silent;
    for (const int64_t sector : lost) {
      for (int64_t sample = sector * kSectorSamples - offset;
           sample < (sector + 1) * kSectorSamples - offset; ++sample) {
        const int64_t at = sample / kSectorSamples;
        if (sample >= 0 && at >= kStarts[t] && at < kStarts[t] + kSectors[t]) silent.insert(at);
      }
    }
    std::vector<DamagedRange> ranges;
    for (const int64_t s : silent) {
      if (!ranges.empty() && ranges.back().first + ranges.back().count == s) {
        ++ranges.back().count;
      } else {
        ranges.push_back({static_cast<uint32_t>(s), 1});
      }
    }
    return ranges;
  }

  std::unique_ptr<test::SeamDisc> seam_;
  std::string bin_;
};

struct Case {
  const char* what;
  std::string rules;
  std::set<int64_t> lost;  // the sectors the drive never gives
  int32_t offset = 0;
};

std::set<int64_t> Sectors(int64_t first, int64_t last) {
  std::set<int64_t> sectors;
  for (int64_t s = first; s <= last; ++s) sectors.insert(s);
  return sectors;
}

TEST_F(DriveRipTest, EveryTrackHasItsExactLengthAndOnlyLostSectorsAreSilentAndRecorded) {
  const std::vector<Case> cases = {
      {"no damage", "", {}},
      {"one sector never reads", "fail:250", {250}},
      {"a run of sectors never reads", "fail:520-534", Sectors(520, 534)},
      {"two runs in one read request", "fail:100-101|fail:104", {100, 101, 104}},
      {"a sector that reads after 3 failures", "fail3:250", {}},
      {"a sector that reads after 30 failed requests", "fail30:250", {}},
      {"jitter paranoia corrects", "jitter:150-260", {}},
      {"sectors that never read the same twice", "unstable:250-251", {250, 251}},
      {"across a track boundary", "fail:398-401", Sectors(398, 401)},
      {"the disc's first sector", "fail:0", {0}},
      {"the disc's last sectors", "fail:997-999", Sectors(997, 999)},
      {"a track's first sector", "fail:700", {700}},
      {"read offset +667", "fail:250|fail:399-400", {250, 399, 400}, 667},
      {"read offset -1200", "fail:250|fail:699", {250, 699}, -1200},
      {"read offset +667, the last sector", "fail:999", {999}, 667},
      {"read offset -1200, the first sector", "fail:0", {0}, -1200},
      {"read offset +667, sectors that never read the same twice", "unstable:520-523",
       Sectors(520, 523), 667},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seam_->SetRules(c.rules);
    platform::SetReadOffset(c.offset);
    const std::vector<std::string> audio = RipTracks();
    for (int t = 0; t < 3; ++t) {
      ASSERT_EQ(audio[t].size(), size_t{kSectors[t]} * test::kSectorBytes) << "track " << t;
      EXPECT_TRUE(audio[t] == Expected(t, c.lost, c.offset)) << "track " << t;
      const platform::TrackDamage damage = platform::SecteursIllisibles(drive_, t);
      EXPECT_EQ(damage.track_start, kStarts[t]);
      EXPECT_EQ(damage.ranges, ExpectedRanges(t, c.lost, c.offset)) << "track " << t;
    }
  }
}

TEST_F(DriveRipTest, SectorsReadAfterFailuresAreCountedAsRetriedNotLost) {
  seam_->SetRules("fail3:250-252");
  RipTracks();
  const platform::TrackDamage damage = platform::SecteursIllisibles(drive_, 0);
  EXPECT_TRUE(damage.ranges.empty());
  EXPECT_GE(damage.retried, 3u);
  EXPECT_EQ(platform::SecteursIllisibles(drive_, 1).retried, 0u);
}

}  // namespace
}  // namespace qm::engine
