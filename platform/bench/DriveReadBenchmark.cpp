// The physical-drive path against the image path, on the drive seam (run with
// LD_PRELOAD=build-release/bin/libqm_drive_seam.so):
// - reading a 74-minute disc (10 tracks) through track streams, once from a drive of
//   the seam (libcdio-paranoia in its full mode) and once as a disc image: the counter
//   "ratio" is paranoia time / image time for the same bytes;
// - the cost of one sector that never reads, with 20 retries: a 60-second track read
//   with that sector failing against the same track read whole ("extra_s"), and the
//   read requests that failed for it ("failed_reads"): on a real drive each of them
//   costs the drive's own time to give up on a sector.
// The images are written into a temporary folder, removed at the end.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ReadDamage.h"
#include "platform/bench/TimedInTurns.h"
#include "platform/bench/TrackStreams.h"
#include "platform/audio.h"
#include "tests/support/ImageDrive.h"
#include "tests/support/SeamDisc.h"

namespace {

constexpr int kTracks = 10;
constexpr int kSectorsPerTrack = 74 * 60 * 75 / kTracks;

// The seam's drive, then the same disc as an image drive.
struct Drives {
  DWORD seam = 0;
  DWORD image = 0;
};

Drives Insert(const qm::test::SeamDisc& disc) {
  setenv("QM_CD_IMAGES", disc.cue().c_str(), 1);
  return {disc.drive(), qm::test::FirstImageDrive()};
}

void BM_ParanoiaVersusImage(benchmark::State& state) {
  qm::test::TempDir dir;
  std::string sectors;
  for (int t = 0; t < kTracks; ++t) {
    if (t > 0) sectors += ',';
    sectors += std::to_string(kSectorsPerTrack);
  }
  const qm::test::SeamDisc disc(dir.path(), {"--sectors", sectors});
  const Drives drives = Insert(disc);
  BASS_Init(-1, 44100, 0, nullptr, nullptr);
  qm::bench::ReadDiscStreams(drives.image);  // warms the page cache for both
  uint64_t imageBytes = 0;
  const qm::bench::MeanSeconds mean = qm::bench::TimedInTurns(
      state, [&] { imageBytes = qm::bench::ReadDiscStreams(drives.image); },
      [&] {
        if (qm::bench::ReadDiscStreams(drives.seam) != imageBytes) {
          state.SkipWithError("the two paths read different lengths");
        }
      });
  state.counters["image_s"] = mean.reference;
  state.counters["paranoia_s"] = mean.subject;
  state.counters["ratio"] = mean.subject / mean.reference;
  BASS_Free();
}
BENCHMARK(BM_ParanoiaVersusImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The seam's count of failed read requests.
uint64_t FailedRequests() {
  using Count = uint64_t();
  auto* count = reinterpret_cast<Count*>(dlsym(RTLD_DEFAULT, "qm_drive_seam_failed_requests"));
  return count != nullptr ? count() : 0;
}

void BM_OneUnreadableSector(benchmark::State& state) {
  qm::test::TempDir dir;
  qm::test::SeamDisc disc(dir.path(), {"--seconds", "60"});
  qm::platform::SetReadRetries(20);
  BASS_Init(-1, 44100, 0, nullptr, nullptr);
  qm::bench::ReadTrackStream(disc.drive(), 0);  // warms the page cache
  const uint64_t failedBefore = FailedRequests();
  const qm::bench::MeanSeconds mean = qm::bench::TimedInTurns(
      state,
      [&] {
        disc.SetRules("");
        qm::bench::ReadTrackStream(disc.drive(), 0);
      },
      [&] {
        disc.SetRules("fail:2250");
        qm::bench::ReadTrackStream(disc.drive(), 0);
        if (qm::platform::SecteursIllisibles(disc.drive(), 0).ranges.size() != 1) {
          state.SkipWithError("the sector was not recorded lost");
        }
      });
  state.counters["whole_s"] = mean.reference;
  state.counters["damaged_s"] = mean.subject;
  state.counters["extra_s"] = mean.subject - mean.reference;
  state.counters["failed_reads"] =
      static_cast<double>(FailedRequests() - failedBefore) / static_cast<double>(state.iterations());
  BASS_Free();
}
BENCHMARK(BM_OneUnreadableSector)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
