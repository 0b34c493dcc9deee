#include "tools/refserver/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace qm::refserver {

namespace {

[[noreturn]] void Fail(const std::filesystem::path& file, const char* what) {
  throw std::runtime_error(std::string(what) + " " + file.string() + ": " + std::strerror(errno));
}

}  // namespace

MappedFile::MappedFile(const std::filesystem::path& file) : path_(file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(file, "cannot open");
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    close(fd);
    Fail(file, "cannot read the size of");
  }
  size_ = static_cast<size_t>(info.st_size);
  // An empty file cannot be mapped; it reads as no bytes.
  if (size_ > 0) {
    data_ = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data_ == MAP_FAILED) {
      data_ = nullptr;
      close(fd);
      Fail(file, "cannot map");
    }
    // The file is read from start to end: read ahead, and let pages go behind.
    madvise(data_, size_, MADV_SEQUENTIAL);
  }
  close(fd);
}

void MappedFile::ReleasePages() const {
  if (data_ != nullptr) madvise(data_, size_, MADV_DONTNEED);
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) munmap(data_, size_);
}

}  // namespace qm::refserver
