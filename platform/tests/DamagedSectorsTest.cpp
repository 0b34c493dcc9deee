// A damaged disc keeps every track at its exact length: the sectors that cannot be read
// come out as silence, the rest as the disc holds it, and the damage is recorded per
// track as logical sectors of the disc. Damage is simulated on disc images with
// QM_CD_UNREADABLE.
#include <gtest/gtest.h>

#include "platform/ReadDamage.h"
#include "platform/tests/AudioFixture.h"

namespace qm::audio {
namespace {

using platform::DamagedRange;

// Tracks of 100, 80 and 120 sectors: they start at sectors 0, 100 and 180.
constexpr uint32_t kTrackSectors[] = {100, 80, 120};
constexpr uint32_t kTrackStart[] = {0, 100, 180};

class DamagedSectorsTest : public AudioFixture {
 protected:
  void Insert(const std::string& ranges) {
    disc_.reset();  // its drive list is restored before the next one is made
    disc_ = std::make_unique<test::InsertedDisc>(dir_.path(),
                                                 std::vector<std::string>{"--sectors", "100,80,120"});
    environment_.Set("QM_CD_UNREADABLE", disc_->cue().string() + "=" + ranges);
    bin_ = test::ReadFile(dir_ / "disc.bin");
  }

  std::string Track(uint32_t track) {
    const HSTREAM stream = BASS_CD_StreamCreate(disc_->drive(), track, BASS_STREAM_DECODE);
    EXPECT_GT(stream, 1u);
    return ReadToEnd(stream);
  }

  // The track as the disc holds it, with the given sectors (from the track's start) silent.
  std::string Expected(uint32_t track, const std::vector<DamagedRange>& silent) const {
    std::string bytes = bin_.substr(size_t{kTrackStart[track]} * test::kSectorBytes,
                                    size_t{kTrackSectors[track]} * test::kSectorBytes);
    for (const DamagedRange& r : silent) {
      bytes.replace(size_t{r.first} * test::kSectorBytes, size_t{r.count} * test::kSectorBytes,
                    size_t{r.count} * test::kSectorBytes, '\0');
    }
    return bytes;
  }

  test::ScopedEnvironment environment_;
  std::unique_ptr<test::InsertedDisc> disc_;
  std::string bin_;
};

struct Case {
  const char* what;
  std::string ranges;
  std::vector<std::vector<DamagedRange>> damage;  // per track, from the track's start
};

TEST_F(DamagedSectorsTest, UnreadableSectorsBecomeSilenceAndTracksKeepTheirLength) {
  const std::vector<Case> cases = {
      {"inside a track", "10-12,40", {{{10, 3}, {40, 1}}, {}, {}}},
      {"across two tracks", "95-104", {{{95, 5}}, {{0, 5}}, {}}},
      {"at the very end of the disc", "290-299", {{}, {}, {{110, 10}}}},
      {"a whole read-ahead block and more", "100-179", {{}, {{0, 80}}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Insert(c.ranges);
    for (uint32_t track = 0; track < 3; ++track) {
      const std::string audio = Track(track);
      EXPECT_EQ(audio.size(), size_t{kTrackSectors[track]} * test::kSectorBytes) << track;
      EXPECT_TRUE(audio == Expected(track, c.damage[track])) << "track " << track;
      std::vector<DamagedRange> on_disc = c.damage[track];
      for (DamagedRange& r : on_disc) r.first += kTrackStart[track];
      const platform::TrackDamage recorded = platform::SecteursIllisibles(disc_->drive(), track);
      EXPECT_EQ(recorded.ranges, on_disc) << track;
      EXPECT_EQ(recorded.track_start, kTrackStart[track]);
    }
  }
}

TEST_F(DamagedSectorsTest, ANewStreamOfATrackStartsItsRecordAfreshAndMalformedListsReadAll) {
  Insert("10-12");
  Track(0);
  EXPECT_EQ(platform::SecteursIllisibles(disc_->drive(), 0).ranges.size(), 1u);
  for (const char* malformed : {"12-10", "a-b", "10-", "-3"}) {
    environment_.Set("QM_CD_UNREADABLE", disc_->cue().string() + "=" + malformed);
    EXPECT_TRUE(Track(0) == Expected(0, {})) << malformed;
    EXPECT_TRUE(platform::SecteursIllisibles(disc_->drive(), 0).ranges.empty()) << malformed;
  }
  // Another image's entry does not touch this one.
  environment_.Set("QM_CD_UNREADABLE", "/elsewhere/disc.cue=0-99");
  EXPECT_TRUE(Track(0) == Expected(0, {}));
}

}  // namespace
}  // namespace qm::audio
