// A whole file mapped into memory read-only, so that a large file can be read
// as one piece of memory without being copied onto the heap: its pages are the
// system's file cache, read in as they are touched and dropped when memory is
// short.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace qm::refserver {

class MappedFile {
 public:
  // Throws std::runtime_error when the file cannot be opened or mapped.
  explicit MappedFile(const std::filesystem::path& file);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Valid while the object lives; the file must not shrink meanwhile.
  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }
  const std::filesystem::path& path() const { return path_; }

  // Where a view into bytes() starts in the file.
  size_t OffsetOf(std::string_view inside) const {
    return static_cast<size_t>(inside.data() - static_cast<const char*>(data_));
  }

  // Lets go of the pages read so far; bytes() stays valid and reads them again
  // from the file when it is used.
  void ReleasePages() const;

 private:
  std::filesystem::path path_;
  void* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace qm::refserver
