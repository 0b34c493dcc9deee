// Encoders at work side by side (DiscGrab_SetParallelEncoders): the files are those
// of a rip one track after another, progress stays in track order, a stop ends every
// encoder, and an encoder that fails costs only its own track.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <sstream>

#include "engine/tests/EngineFixture.h"
#include "platform/AccurateRip.h"
#include "platform/ReadDamage.h"
#include "tests/support/Until.h"

namespace qm::engine {
namespace {

constexpr char kLame[] = "lame --alt-preset 320 -r - \"{o}\"";

class ParallelEncoderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Tracks of 1.2, 0.8, 1.6 and 0.4 seconds: 90, 60, 120 and 30 sectors.
    InsertDisc({"--sectors", "90,60,120,30"});
  }

  // A shell encoder: `script` runs with the output file as $1, and appends its
  // process id to pids.txt first.
  void UseScriptEncoder(const std::string& script) {
    const auto path = dir_ / "encoder.sh";
    test::WriteFile(path, "#!/bin/sh\necho $$ >> '" + (dir_ / "pids.txt").string() + "'\n" + script);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    cmdLine_ = text::DecodeUtf8("\"" + path.string() + "\" \"{o}\"");
  }

  std::vector<pid_t> EncoderPids() {
    std::vector<pid_t> pids;
    std::istringstream lines(test::ReadFile(dir_ / "pids.txt"));
    for (pid_t pid; lines >> pid;) pids.push_back(pid);
    return pids;
  }

  std::vector<std::filesystem::path> Rip(uint32_t encoders, const std::string& ext) {
    EXPECT_EQ(dg::DiscGrab_SetParams(ripper_, Params(false, 2)), -1);
    EXPECT_EQ(dg::DiscGrab_SetParallelEncoders(ripper_, encoders), -1);
    const auto names = AddTrackNames(4, ext);
    EXPECT_EQ(dg::DiscGrab_Ripp(ripper_), -1);
    return names;
  }

  static constexpr uint32_t kSectors[4] = {90, 60, 120, 30};
  static constexpr uint32_t kFirst[4] = {0, 90, 150, 270};
};

TEST_F(ParallelEncoderTest, LameWritesTheSameFilesAsOneEncoderAfterAnother) {
  cmdLine_ = text::DecodeUtf8(kLame);
  std::vector<std::string> sequential;
  for (const auto& file : Rip(1, "mp3")) sequential.push_back(test::ReadFile(file));
  for (uint32_t encoders : {0u, 3u}) {
    const auto parallel = Rip(encoders, "mp3");
    for (size_t t = 0; t < parallel.size(); ++t) {
      ASSERT_FALSE(sequential[t].empty());
      EXPECT_TRUE(test::ReadFile(parallel[t]) == sequential[t]) << "track " << t + 1;
    }
  }
}

// The first encoder takes its time: the second track is read and encoded meanwhile,
// yet the disc's progress reaches the second track only once the first is done.
TEST_F(ParallelEncoderTest, ProgressStaysInTrackOrderAndATrackIsDoneWhenItsEncoderIs) {
  UseScriptEncoder("case \"$1\" in *Track1.raw) sleep 0.5 ;; esac\nexec cat > \"$1\"\n");
  const auto names = Rip(2, "raw");
  std::pair<uint32_t, uint32_t> previous{0, 0};
  for (const auto& figures : recorder_.progress) {
    ASSERT_GE(figures.second, previous.second);
    if (figures.second == previous.second) {
      EXPECT_GE(figures.first, previous.first);
    }
    EXPECT_LE(figures.first, 100u);
    previous = figures;
  }
  EXPECT_EQ(recorder_.progress.back(), std::make_pair(100u, 100u));
  for (uint32_t total : {25u, 50u, 75u}) {
    EXPECT_NE(std::find_if(recorder_.progress.begin(), recorder_.progress.end(),
                           [total](const auto& f) { return f.second == total; }),
              recorder_.progress.end())
        << total;
  }
  for (int t = 0; t < 4; ++t) {
    EXPECT_TRUE(test::ReadFile(names[t]) == BinBytes(kFirst[t], kSectors[t])) << "track " << t + 1;
  }
}

// The recorder's progress callback, checking that whenever the disc's progress says
// the first track is done, its file is whole.
std::filesystem::path g_firstTrack;
size_t g_firstTrackBytes = 0;
int g_earlyReports = 0;
void DG_STDCALL CheckFirstTrackDone(TDiscGrabHandle handle, uint32_t progress, uint32_t total) {
  if (total > 0 && total < 100 && test::ReadFile(g_firstTrack).size() != g_firstTrackBytes) {
    ++g_earlyReports;
  }
  Recorder::OnProgress(handle, progress, total);
}

TEST_F(ParallelEncoderTest, TheDiscProgressPassesATrackOnlyWhenItsFileIsWhole) {
  UseScriptEncoder("case \"$1\" in *Track1.raw) sleep 0.5 ;; esac\nexec cat > \"$1\"\n");
  g_firstTrack = dir_ / "Track1.raw";
  g_firstTrackBytes = kSectors[0] * test::kSectorBytes;
  g_earlyReports = 0;
  dg::DiscGrab_SetProgressCallback(ripper_, CheckFirstTrackDone);
  Rip(2, "raw");
  EXPECT_EQ(g_earlyReports, 0);
}

TEST_F(ParallelEncoderTest, AFailingEncoderCostsOnlyItsOwnTrack) {
  UseScriptEncoder(
      "case \"$1\" in\n"
      "  *Track2.raw) head -c 5000 > \"$1\"; exit 1 ;;\n"
      "  *Track3.raw) exit 3 ;;\n"
      "esac\n"
      "exec cat > \"$1\"\n");
  const auto names = Rip(3, "raw");
  EXPECT_TRUE(test::ReadFile(names[0]) == BinBytes(kFirst[0], kSectors[0]));
  EXPECT_EQ(test::ReadFile(names[1]), BinBytes(kFirst[1], 3).substr(0, 5000));
  EXPECT_FALSE(std::filesystem::exists(names[2]));
  EXPECT_TRUE(test::ReadFile(names[3]) == BinBytes(kFirst[3], kSectors[3]));
  EXPECT_EQ(recorder_.progress.back(), std::make_pair(100u, 100u));
}

// The stop comes as the second track's reading starts, once the first track's encoder
// has taken its first bytes and gone to sleep (it says so in a file): the first track
// is read whole but its encoder is still asleep, so it is ended and its file removed;
// the second track keeps what was read of it, as a stopped track always does. The
// sleep outlasts the test's time limit: a rip that waited for it would never end.
std::filesystem::path g_asleep;
int32_t g_stopAtTrack = -1;
void DG_STDCALL StopAtTrack(TDiscGrabHandle handle, uint32_t, int32_t track) {
  if (track != g_stopAtTrack) return;
  EXPECT_TRUE(test::Until([] { return std::filesystem::exists(g_asleep); }, std::chrono::seconds(60)))
      << "the first encoder never went to sleep";
  dg::DiscGrab_StopRipp(handle);
}

TEST_F(ParallelEncoderTest, AStopEndsEveryEncoderAndRemovesWhatTheyHalfWrote) {
  g_asleep = dir_ / "asleep";
  UseScriptEncoder("case \"$1\" in *Track1.raw) head -c 1000 > \"$1\"; : > '" + g_asleep.string() +
                   "'; exec sleep 3600 ;; esac\n"
                   "exec cat > \"$1\"\n");
  g_stopAtTrack = 1;
  dg::DiscGrab_SetGetChannelCallback(ripper_, StopAtTrack);
  const auto names = Rip(4, "raw");
  EXPECT_FALSE(std::filesystem::exists(names[0]));
  EXPECT_EQ(test::ReadFile(names[1]), BinBytes(kFirst[1], kSectors[1]).substr(0, 10240));
  EXPECT_FALSE(std::filesystem::exists(names[2]));
  // The first encoder recorded itself before it slept; the second one, which the rip
  // waits for, before it took its audio.
  const auto pids = EncoderPids();
  ASSERT_EQ(pids.size(), 2u);
  for (pid_t pid : pids) EXPECT_NE(kill(pid, 0), 0) << "encoder " << pid << " still runs";
  EXPECT_EQ(recorder_.progress.back(), std::make_pair(100u, 100u));
}

// The checksums and the damage records come from the reading, which stays in track
// order whatever order the encoders finish in.
TEST_F(ParallelEncoderTest, ChecksumsAndDamageRecordsDoNotDependOnTheEncoders) {
  test::ScopedEnvironment environment;
  environment.Set("QM_CD_UNREADABLE", disc_->cue().string() + "=85-95,200");
  UseScriptEncoder("case \"$1\" in *Track1.raw) sleep 0.5 ;; esac\nexec cat > \"$1\"\n");
  const auto read = [&](uint32_t encoders) {
    Rip(encoders, "raw");
    std::vector<std::pair<std::optional<platform::TrackChecksums>, platform::TrackDamage>> records;
    for (uint32_t t = 0; t < 4; ++t) {
      records.emplace_back(platform::ChecksumsPiste(drive_, t), platform::SecteursIllisibles(drive_, t));
    }
    return records;
  };
  const auto sequential = read(1);
  const auto parallel = read(4);
  for (size_t t = 0; t < 4; ++t) {
    ASSERT_TRUE(sequential[t].first.has_value()) << t;
    ASSERT_TRUE(parallel[t].first.has_value()) << t;
    EXPECT_EQ(parallel[t].first->v1, sequential[t].first->v1) << t;
    EXPECT_EQ(parallel[t].first->v2, sequential[t].first->v2) << t;
    EXPECT_EQ(parallel[t].second, sequential[t].second) << t;
  }
  // Track 1 starts at the disc's sector 0: its damage is sectors 85 to 89.
  EXPECT_EQ(sequential[0].second.ranges, (std::vector<platform::DamagedRange>{{85, 5}}));
}

}  // namespace
}  // namespace qm::engine
