// The sheet reader against libcdio's image driver on the same BIN/CUE image, a
// 74-minute disc of 99 tracks (written by qm_discimage as a sparse file): opening
// the sheet with its table of contents, and reading every sector in blocks of 75
// as a track stream does (after one untimed pass of each). One run of each; the
// counter "ratio" is the sheet reader's time over libcdio's.
#include <benchmark/benchmark.h>
#include <cdio/cdio.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/audio/image/ImageSource.h"
#include "platform/audio/image/SheetImage.h"
#include "tests/support/DiscImage.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kTracks = 99;
constexpr int32_t kDiscSectors = 74 * 60 * 75;
constexpr uint32_t kBlockSectors = 75;
constexpr int kOpenings = 200;

struct Image {
  qm::test::TempDir dir;
  std::string cue;

  Image() {
    std::string sectors;
    constexpr int kTrackSectors = kDiscSectors / kTracks;
    for (int t = 0; t < kTracks; ++t) {
      if (t > 0) sectors += ',';
      sectors += std::to_string(t + 1 < kTracks ? kTrackSectors : kDiscSectors - (kTracks - 1) * kTrackSectors);
    }
    cue = qm::test::MakeDiscImage(dir.path(), "disc", {"--sectors", sectors, "--silent"}).string();
  }
};

const Image& TheImage() {
  static Image image;
  return image;
}

template <typename Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int32_t SheetOpen(const std::string& cue) {
  const auto sheet = qm::audio::LoadSheetImage(cue);
  return sheet.image ? qm::audio::TocOfImage(*sheet.image).leadout : -1;
}

int32_t LibcdioOpen(const std::string& cue) {
  CdIo_t* cd = cdio_open(cue.c_str(), DRIVER_BINCUE);
  if (cd == nullptr) return -1;
  int32_t sum = 0;
  const track_t first = cdio_get_first_track_num(cd);
  for (track_t t = 0; t < cdio_get_num_tracks(cd); ++t) sum += cdio_get_track_lsn(cd, static_cast<track_t>(first + t));
  sum += cdio_get_track_lsn(cd, CDIO_CDROM_LEADOUT_TRACK);
  cdio_destroy(cd);
  return sum;
}

void Report(benchmark::State& state, double sheet, double libcdio) {
  state.counters["sheet_ms"] = sheet * 1000;
  state.counters["libcdio_ms"] = libcdio * 1000;
  state.counters["ratio"] = sheet / libcdio;
}

void BM_Open99TrackCue(benchmark::State& state) {
  const std::string& cue = TheImage().cue;
  for (auto _ : state) {
    const double sheet = Seconds([&] {
      for (int i = 0; i < kOpenings; ++i) benchmark::DoNotOptimize(SheetOpen(cue));
    });
    const double libcdio = Seconds([&] {
      for (int i = 0; i < kOpenings; ++i) benchmark::DoNotOptimize(LibcdioOpen(cue));
    });
    Report(state, sheet / kOpenings, libcdio / kOpenings);
  }
}
BENCHMARK(BM_Open99TrackCue)->Iterations(1)->Unit(benchmark::kMillisecond);

// Reads the whole disc with `read` (sector, count, buffer) in blocks; false on a failure.
template <typename ReadBlock>
bool ReadDisc(ReadBlock&& read, std::vector<uint8_t>& block) {
  for (int32_t lsn = 0; lsn < kDiscSectors; lsn += kBlockSectors) {
    if (!read(lsn, block.data())) return false;
  }
  return true;
}

void BM_Read74MinuteImage(benchmark::State& state) {
  const std::string& cue = TheImage().cue;
  std::vector<uint8_t> block(kBlockSectors * 2352);
  auto sheet = qm::audio::LoadSheetImage(cue);
  const auto source = qm::audio::ImageSource::Open(std::move(*sheet.image));
  CdIo_t* cd = cdio_open(cue.c_str(), DRIVER_BINCUE);
  const auto ours = [&](int32_t lsn, uint8_t* out) { return source->Read(lsn, kBlockSectors, out); };
  const auto theirs = [&](int32_t lsn, uint8_t* out) {
    return cdio_read_audio_sectors(cd, out, lsn, kBlockSectors) == DRIVER_OP_SUCCESS;
  };
  // One pass of each first, so that both find the file in the page cache.
  if (!ReadDisc(ours, block) || !ReadDisc(theirs, block)) state.SkipWithError("a read failed");
  for (auto _ : state) {
    const double sheet_time = Seconds([&] { ReadDisc(ours, block); });
    const double libcdio_time = Seconds([&] { ReadDisc(theirs, block); });
    Report(state, sheet_time, libcdio_time);
  }
  cdio_destroy(cd);
}
BENCHMARK(BM_Read74MinuteImage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
