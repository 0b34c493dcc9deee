/*
 * DiscBuilder's layout and checks. Append is where every extent is placed, at the offset where the
 * last one ended, after the Add methods have checked their sources. trackLines_ parallels the
 * tracks so that errors name the TRACK line. Finish pads, sets the leadout, checks and moves the
 * image out.
 */
#include "platform/audio/image/DiscBuilder.h"

#include <string>

#include "platform/audio/image/SheetError.h"

namespace qm::audio {
namespace {

constexpr uint64_t kSampleBytes = 4;
constexpr int64_t kMaxDiscBytes = kMaxDiscSectors * kDiscSectorBytes;

std::string Named(const ImageFile& file) {
  const size_t slash = file.path.rfind('/');
  return slash == std::string::npos ? file.path : file.path.substr(slash + 1);
}

}  // namespace

int32_t DiscBuilder::AddFile(ImageFile file) {
  image_.files.push_back(std::move(file));
  return static_cast<int32_t>(image_.files.size() - 1);
}

void DiscBuilder::Append(const Extent& extent, int line) {
  // Comparing against the room left means size_ + disc_bytes is never computed, so it cannot
  // overflow; a negative size gets the same message.
  if (extent.disc_bytes < 0 || extent.disc_bytes > kMaxDiscBytes - size_) {
    throw SheetError(line, "the disc would last more than 100 minutes");
  }
  // Zero-length extents are not stored, so an empty gap leaves no trace.
  if (extent.disc_bytes == 0) return;
  Extent placed = extent;
  placed.disc_offset = size_;
  size_ += extent.disc_bytes;
  // Silence after silence is one extent: a sheet of many short gaps stays small.
  if (placed.file < 0 && !image_.extents.empty() && image_.extents.back().file < 0) {
    image_.extents.back().disc_bytes += placed.disc_bytes;
    return;
  }
  image_.extents.push_back(placed);
}

void DiscBuilder::CheckInFile(int32_t file, uint64_t offset, uint64_t bytes, int line) const {
  const ImageFile& f = File(file);
  // Each test is ordered so the unsigned subtractions cannot wrap. A payload at 44 of 1000 bytes
  // refuses offset 1000 with 100 bytes, since only 44 remain.
  if (offset < f.offset || offset - f.offset > f.bytes || bytes > f.bytes - (offset - f.offset)) {
    throw SheetError(line, "past the end of " + Named(f));
  }
}

void DiscBuilder::AddSilence(int64_t bytes, int line) { Append({0, bytes, -1, 0, 0, true, false}, line); }

void DiscBuilder::AddAudio(int32_t file, uint64_t offset, uint64_t bytes, bool swap, int line) {
  CheckInFile(file, offset, bytes, line);
  bytes -= bytes % kSampleBytes;  // a partial sample at a file's end is left out
  // Checked before the cast, so a huge unsigned size cannot turn negative.
  if (bytes > static_cast<uint64_t>(kMaxDiscBytes)) {
    throw SheetError(line, "the disc would last more than 100 minutes");
  }
  Append({0, static_cast<int64_t>(bytes), file, offset, bytes, true, swap}, line);
}

void DiscBuilder::AddData(int32_t file, uint64_t offset, uint64_t file_bytes, int64_t sectors,
                          int line) {
  if (file >= 0) CheckInFile(file, offset, file_bytes, line);
  // The disc takes whole sectors whatever file_bytes is; the count is bounded so the
  // multiplication cannot overflow.
  if (sectors < 0 || sectors > kMaxDiscSectors) {
    throw SheetError(line, "the disc would last more than 100 minutes");
  }
  Append({0, sectors * kDiscSectorBytes, file, offset, file_bytes, false, false}, line);
}

void DiscBuilder::PadToSector(int line) {
  const int64_t partial = size_ % kDiscSectorBytes;
  if (partial != 0) AddSilence(kDiscSectorBytes - partial, line);
}

ImageTrack& DiscBuilder::AddTrack(int32_t number, bool audio, int line) {
  // The first track sets the numbering, so a sheet starting at 3 must go on with 4, then 5. The
  // returned reference may dangle after the next push_back.
  const int32_t expected = image_.tracks.empty() ? number : image_.tracks.back().number + 1;
  if (number != expected || number < 1 || number > kMaxTracks) {
    throw SheetError(line, "track " + std::to_string(number) + " out of sequence");
  }
  ImageTrack track;
  track.number = number;
  track.audio = audio;
  image_.tracks.push_back(track);
  trackLines_.push_back(line);
  return image_.tracks.back();
}

// A track's marks in order, its index 1 with at least one sector before `end`.
void DiscBuilder::CheckTrack(size_t index, int32_t end) const {
  const ImageTrack& track = image_.tracks[index];
  const int line = trackLines_[index];
  const std::string name = "track " + std::to_string(track.number);
  // The marks must run begin <= start < end, and extra indexes may repeat a position but never go
  // back.
  if (track.begin < 0 || track.start < track.begin) throw SheetError(line, name + ": index 1 before its pregap");
  if (track.start >= end) throw SheetError(line, name + ": no sector from its index 1 on");
  int32_t previous = track.start;
  for (const int32_t position : track.indexes) {
    if (position < previous || position >= end) throw SheetError(line, name + ": index out of order or past the track");
    previous = position;
  }
}

DiscImage DiscBuilder::Finish(int line) {
  // Padding first makes the leadout a whole sector count.
  PadToSector(line);
  if (image_.tracks.empty()) throw SheetError(line, "no track");
  image_.leadout = Sector();
  // No track may begin before the one above it; each track is checked against the next one's
  // begin, and the last against the leadout.
  if (image_.tracks.front().begin != 0) throw SheetError(trackLines_.front(), "the first track does not start the disc");
  for (size_t i = 0; i < image_.tracks.size(); ++i) {
    const bool last = i + 1 == image_.tracks.size();
    if (!last && image_.tracks[i + 1].begin < image_.tracks[i].begin) {
      throw SheetError(trackLines_[i + 1], "track before the previous one");
    }
    CheckTrack(i, last ? image_.leadout : image_.tracks[i + 1].begin);
  }
  return std::move(image_);
}

}  // namespace qm::audio
