// Lays out a disc image as its sheet is read: extents appended end to end, tracks
// marked on the way, and the checks every image passes whatever its format: tracks
// in order, each with at least one sector from its index 1, all inside 100 minutes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/image/DiscImage.h"

namespace qm::audio {

class DiscBuilder {
 public:
  int32_t AddFile(ImageFile file);
  const ImageFile& File(int32_t file) const { return image_.files[static_cast<size_t>(file)]; }

  // Bytes laid so far, and the sector that starts there (the size being whole sectors).
  int64_t Size() const { return size_; }
  int32_t Sector() const { return static_cast<int32_t>(size_ / kDiscSectorBytes); }

  void AddSilence(int64_t bytes, int line);
  // `bytes` of audio from `offset` of the file, in whole 4-byte samples.
  void AddAudio(int32_t file, uint64_t offset, uint64_t bytes, bool swap, int line);
  // `sectors` of a data track whose `file_bytes` lie at `offset` of the file
  // (`file` < 0: zeros).
  void AddData(int32_t file, uint64_t offset, uint64_t file_bytes, int64_t sectors, int line);
  // Silence up to the next sector boundary.
  void PadToSector(int line);

  // Track numbers follow each other from the first one's, within 1 to 99.
  ImageTrack& AddTrack(int32_t number, bool audio, int line);
  std::vector<ImageTrack>& Tracks() { return image_.tracks; }
  DiscImage& Image() { return image_; }
  const DiscImage& Image() const { return image_; }

  // The image, once checked; throws SheetError naming the line at fault (`line`
  // for the disc as a whole).
  DiscImage Finish(int line);

 private:
  void Append(const Extent& extent, int line);
  void CheckInFile(int32_t file, uint64_t offset, uint64_t bytes, int line) const;
  void CheckTrack(size_t index, int32_t end) const;

  DiscImage image_;
  int64_t size_ = 0;
  std::vector<int> trackLines_;
};

}  // namespace qm::audio
