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

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace qm::refserver
