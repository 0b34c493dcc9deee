// The audio sectors of a disc image, read from its data files: each extent's bytes
// where it says, byte-swapped where it says, silence elsewhere.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/image/DiscImage.h"

namespace qm::audio {

class ImageSource {
 public:
  // Opens every data file; nothing when one cannot be opened.
  static std::unique_ptr<ImageSource> Open(DiscImage image);
  ~ImageSource();
  ImageSource(const ImageSource&) = delete;
  ImageSource& operator=(const ImageSource&) = delete;

  // Reads `count` 2352-byte sectors from `lsn` into `out`; false when one lies
  // outside the disc or a file gives fewer bytes than the image says it holds.
  bool Read(int32_t lsn, uint32_t count, uint8_t* out) const;

 private:
  explicit ImageSource(DiscImage image) : image_(std::move(image)) {}
  bool ReadExtent(const Extent& extent, int64_t from, int64_t bytes, uint8_t* out) const;

  DiscImage image_;
  std::map<std::string, int> descriptors_;  // by path, each opened once, closed by the destructor
};

}  // namespace qm::audio
