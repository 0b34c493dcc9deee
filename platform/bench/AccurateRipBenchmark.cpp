// The cost of the AccurateRip checksums at every offset of the window, in the read's one
// pass, against the checksums at the read alone (v1 and v2, the loop the program had
// before), both fed from a 74-minute disc image in the page cache in the blocks a track
// stream delivers; and the CRC32 the second read compares. The counter "ratio" is the
// time against that of the checksums at the read alone, reading included.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AccurateRipSum.h"
#include "tests/support/DiscImage.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kTracks = 10;
constexpr int64_t kSectorsPerTrack = 74 * 60 * 75 / kTracks;
constexpr size_t kBlock = 10240;
constexpr uint64_t kTrackSamples = kSectorsPerTrack * 588;

struct Image {
  qm::test::TempDir dir;
  std::filesystem::path bin = dir / "disc.bin";
  Image() {
    std::string sectors;
    for (int t = 0; t < kTracks; ++t) sectors += (t > 0 ? "," : "") + std::to_string(kSectorsPerTrack);
    qm::test::MakeDiscImage(dir.path(), "disc", {"--sectors", sectors});
  }
};

const Image& TheImage() {
  static Image image;
  return image;
}

// The checksums at the read alone, as computed before the window: v1 and v2 over the
// track's own samples.
class ReadOnlySums {
 public:
  explicit ReadOnlySums(bool first, bool last)
      : first_(first ? 2940 : 1), last_(last ? kTrackSamples - 2940 : kTrackSamples) {}
  // Blocks hold whole samples here.
  void Feed(const uint8_t* bytes, size_t length) {
    const size_t words = length / 4;
    size_t i = 0;
    for (; i < words && multiplier_ < first_; ++i) ++multiplier_;
    const uint64_t room = last_ >= multiplier_ ? last_ - multiplier_ + 1 : 0;
    const size_t counted = static_cast<size_t>(std::min<uint64_t>(room, words - i));
    uint32_t v1 = v1_, v2 = v2_;
    const auto multiplier = static_cast<uint32_t>(multiplier_);
    for (size_t k = 0; k < counted; ++k) {
      uint32_t sample;
      std::memcpy(&sample, bytes + 4 * (i + k), 4);
      const uint64_t product = uint64_t{sample} * (multiplier + static_cast<uint32_t>(k));
      v1 += static_cast<uint32_t>(product);
      v2 += static_cast<uint32_t>(product) + static_cast<uint32_t>(product >> 32);
    }
    v1_ = v1;
    v2_ = v2;
    multiplier_ += words - i;
  }
  uint32_t v1_ = 0, v2_ = 0;

 private:
  uint64_t first_, last_;
  uint64_t multiplier_ = 1;
};

// Reads the whole BIN in blocks and hands each track's blocks to `consume(track, bytes, n)`.
template <typename Consume>
double ReadDisc(Consume consume) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = open(TheImage().bin.c_str(), O_RDONLY);
  std::vector<uint8_t> buffer(kBlock);
  const uint64_t track_bytes = kTrackSamples * 4;
  for (int t = 0; t < kTracks; ++t) {
    for (uint64_t done = 0; done < track_bytes;) {
      const ssize_t n = read(fd, buffer.data(), std::min<uint64_t>(kBlock, track_bytes - done));
      if (n <= 0) break;
      consume(t, buffer.data(), static_cast<size_t>(n));
      done += static_cast<uint64_t>(n);
    }
  }
  close(fd);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ReadOnly() {
  std::vector<ReadOnlySums> sums;
  for (int t = 0; t < kTracks; ++t) sums.emplace_back(t == 0, t == kTracks - 1);
  const double seconds = ReadDisc([&](int t, const uint8_t* b, size_t n) { sums[t].Feed(b, n); });
  benchmark::DoNotOptimize(sums.back().v2_);
  return seconds;
}

double EveryOffset(bool crc) {
  std::vector<qm::audio::AccurateRipSum> sums;
  for (int t = 0; t < kTracks; ++t) sums.emplace_back(kTrackSamples, t == 0, t == kTracks - 1);
  const std::vector<uint8_t> window(qm::platform::kOffsetWindow * 4, 0);
  uint32_t crc32 = 0;
  const double seconds = ReadDisc([&](int t, const uint8_t* b, size_t n) {
    sums[t].Feed(b, n);
    if (crc) crc32 = static_cast<uint32_t>(crc32_z(crc32, b, n));
  });
  // The window's samples on each side (the neighbours' in a real read) and the results.
  const auto start = std::chrono::steady_clock::now();
  for (auto& sum : sums) {
    sum.Feed(window.data(), window.size());
    sum.Feed(window.data(), window.size());
    benchmark::DoNotOptimize(sum.Result());
  }
  benchmark::DoNotOptimize(crc32);
  return seconds + std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Run(benchmark::State& state, bool every_offset, bool crc) {
  ReadOnly();  // the image into the page cache
  double base = 0, measured = 0;
  for (auto _ : state) {
    base += ReadOnly();
    const double seconds = every_offset ? EveryOffset(crc) : ReadOnly();
    measured += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["ratio"] = measured / base;
}

void BM_ChecksumsAtTheReadAlone(benchmark::State& state) { Run(state, false, false); }
void BM_ChecksumsAtEveryOffset(benchmark::State& state) { Run(state, true, false); }
void BM_ChecksumsAtEveryOffsetAndCrc32(benchmark::State& state) { Run(state, true, true); }

}  // namespace

BENCHMARK(BM_ChecksumsAtTheReadAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ChecksumsAtEveryOffset)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ChecksumsAtEveryOffsetAndCrc32)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
