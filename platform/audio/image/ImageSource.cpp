/*
 * Serves sector reads of a DiscImage from file descriptors that Open opens once and the destructor
 * closes. Read turns a sector range into byte positions and finds the extent holding the first
 * byte by binary search on disc_offset. It then walks the extents that follow, and ReadExtent
 * copies each piece from its file or fills it with zeros.
 */
#include "platform/audio/image/ImageSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qm::audio {

std::unique_ptr<ImageSource> ImageSource::Open(DiscImage image) {
  std::unique_ptr<ImageSource> source(new ImageSource(std::move(image)));
  for (const ImageFile& file : source->image_.files) {
    // Several files of the image may name one path; that path gets one descriptor, shared by all
    // of them.
    if (source->descriptors_.count(file.path) != 0) continue;
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    source->descriptors_.emplace(file.path, fd);
  }
  return source;
}

ImageSource::~ImageSource() {
  for (const auto& [path, fd] : descriptors_) ::close(fd);
}

bool ImageSource::ReadExtent(const Extent& extent, int64_t from, int64_t bytes, uint8_t* out) const {
  if (extent.file < 0 || !extent.audio) {
    std::memset(out, 0, static_cast<size_t>(bytes));
    return true;
  }
  const int fd = descriptors_.at(image_.files[static_cast<size_t>(extent.file)].path);
  auto offset = static_cast<off_t>(extent.file_offset + static_cast<uint64_t>(from));
  for (int64_t done = 0; done < bytes;) {
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped. A return
    // of 0 (end of file) or an error makes the read fail.
    const ssize_t got = ::pread(fd, out + done, static_cast<size_t>(bytes - done), offset);
    if (got <= 0) return false;
    done += got;
    offset += got;
  }
  // Extents hold whole samples and reads start on sector boundaries: pairs never split.
  if (extent.swap) {
    for (int64_t i = 0; i + 1 < bytes; i += 2) std::swap(out[i], out[i + 1]);
  }
  return true;
}

bool ImageSource::Read(int32_t lsn, uint32_t count, uint8_t* out) const {
  if (lsn < 0 || int64_t{lsn} + count > image_.leadout) return false;
  int64_t position = int64_t{lsn} * kDiscSectorBytes;
  const int64_t end = position + int64_t{count} * kDiscSectorBytes;
  // upper_bound gives the first extent starting after `position`, and the one before it holds
  // `position`. For example, with extents at bytes 0 and 352800, lsn 150 (byte 352800) lands on
  // the second extent.
  auto extent = std::upper_bound(image_.extents.begin(), image_.extents.end(), position,
                                 [](int64_t p, const Extent& e) { return p < e.disc_offset; });
  if (extent == image_.extents.begin()) return false;
  --extent;
  while (position < end) {
    if (extent == image_.extents.end()) return false;
    const int64_t from = position - extent->disc_offset;
    const int64_t bytes = std::min(end, extent->disc_offset + extent->disc_bytes) - position;
    if (!ReadExtent(*extent, from, bytes, out)) return false;
    out += bytes;
    position += bytes;
    ++extent;
  }
  return true;
}

}  // namespace qm::audio
