// CUE sheets and cdrdao TOC files: the first byte chooses the format (even: TOC, as
// "t"; odd: CUE, as "c"), the rest is the sheet. Every data file it names exists,
// with a size drawn from its name. A sheet is either refused with a line number or
// gives a disc whose tracks are numbered in order, each with at least one sector
// from its index 1, whose extents lie end to end from sector 0 to the lead-out
// within 100 minutes, and whose file ranges lie inside the files they name.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/audio/image/CueParser.h"
#include "platform/audio/image/SheetError.h"
#include "platform/audio/image/SheetImage.h"
#include "platform/audio/image/TocParser.h"

using namespace qm::audio;

namespace {

constexpr uint64_t kWaveHeaderBytes = 44;

class DrawnFiles final : public DataFiles {
 public:
  ImageFile Find(const std::string& name, bool wave, int) override {
    const size_t hash = std::hash<std::string>{}(name);
    // Up to about 6 minutes of audio, often not a whole number of sectors.
    const uint64_t bytes = hash % 60'000 * 1'000 + (hash >> 32) % 2352;
    return {name, wave ? kWaveHeaderBytes : 0, wave ? bytes / 4 * 4 : bytes};
  }
};

void CheckTracks(const DiscImage& disc) {
  FUZZ_CHECK(!disc.tracks.empty() && disc.tracks.size() <= static_cast<size_t>(kMaxTracks));
  FUZZ_CHECK(disc.tracks.front().begin == 0);
  FUZZ_CHECK(disc.leadout > 0 && disc.leadout <= kMaxDiscSectors);
  for (size_t i = 0; i < disc.tracks.size(); ++i) {
    const ImageTrack& track = disc.tracks[i];
    const bool last = i + 1 == disc.tracks.size();
    const int32_t end = last ? disc.leadout : disc.tracks[i + 1].begin;
    FUZZ_CHECK(track.number >= 1 && track.number <= kMaxTracks);
    FUZZ_CHECK(last || disc.tracks[i + 1].number == track.number + 1);
    FUZZ_CHECK(track.begin <= track.start && track.start < end);
    int32_t previous = track.start;
    for (const int32_t index : track.indexes) {
      FUZZ_CHECK(index >= previous && index < end);
      previous = index;
    }
  }
}

void CheckExtents(const DiscImage& disc) {
  int64_t position = 0;
  for (const Extent& extent : disc.extents) {
    FUZZ_CHECK(extent.disc_offset == position && extent.disc_bytes > 0);
    position += extent.disc_bytes;
    if (extent.file < 0) continue;
    FUZZ_CHECK(static_cast<size_t>(extent.file) < disc.files.size());
    const ImageFile& file = disc.files[static_cast<size_t>(extent.file)];
    FUZZ_CHECK(extent.file_offset >= file.offset);
    FUZZ_CHECK(extent.file_offset - file.offset + extent.file_bytes <= file.bytes);
    if (extent.audio) FUZZ_CHECK(extent.file_bytes == static_cast<uint64_t>(extent.disc_bytes) && extent.file_bytes % 4 == 0);
  }
  FUZZ_CHECK(position == int64_t{disc.leadout} * kDiscSectorBytes);
}

void CheckToc(const DiscImage& disc) {
  const DiscToc toc = TocOfImage(disc);
  FUZZ_CHECK(toc.tracks.size() == disc.tracks.size() && toc.leadout == disc.leadout);
  int64_t end = toc.tracks.front().start;
  for (const TrackToc& track : toc.tracks) {
    FUZZ_CHECK(track.start == end && track.sectors >= 1);
    end += track.sectors;
  }
  FUZZ_CHECK(end == toc.leadout);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view sheet(reinterpret_cast<const char*>(data) + 1, size - 1);
  DrawnFiles files;
  try {
    const DiscImage disc = (data[0] & 1) == 0 ? ParseToc(sheet, files) : ParseCue(sheet, files);
    CheckTracks(disc);
    CheckExtents(disc);
    CheckToc(disc);
  } catch (const SheetError& refused) {
    FUZZ_CHECK(std::string_view(refused.what()).starts_with("line "));
  }
  return 0;
}
