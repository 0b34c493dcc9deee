/*
 * Stores uploaded files in two steps. Staging first writes a new file under tmp/, either copied
 * from part of another file or gathered from a producer's chunks. Place then links it into
 * albums/<key>/ under a fresh random name and drops the tmp name. A Staged owns the tmp path and
 * removes it when destroyed unless Place has cleared it, while a Staging owns the open descriptor
 * during writing. Remove and RemoveAllBut delete stored files, ReadBoundedFile reads a file up to
 * a cap, and StoredExtension picks a stored file's extension.
 */
#include "tools/refserver/FileStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/UniqueFd.h"

namespace qm::refserver {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void FailErrno(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// write may take fewer bytes than asked, so the loop goes on from the rest. EINTR is retried, and
// a zero-byte write counts as failure so the loop cannot spin.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) FailErrno("write");
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// 256 KiB, the size of the blocks both copying and streaming write in.
constexpr size_t kWriteBlock = 256 * 1024;

// These errors mean copy_file_range cannot do this copy at all (different file systems, or no
// support), so the copy falls back to a buffer.
bool CannotCopyInSystem(int error) {
  return error == EXDEV || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

// Sixteen hex digits from a per-thread 64-bit generator, so threads share no generator state.
std::string RandomSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  char text[17];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(generator()));
  return text;
}

}  // namespace

FileStore::FileStore(fs::path data_dir) : root_(std::move(data_dir)) {
  fs::create_directories(root_ / "albums");
  // Any staged file left from an earlier run is abandoned, so tmp/ is emptied at start.
  fs::remove_all(root_ / "tmp");
  fs::create_directories(root_ / "tmp");
}

// An empty path means the Staged was moved from or placed, so there is nothing to remove.
FileStore::Staged::~Staged() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove(path_, ignored);
}

// A new file under tmp/, open for writing; closed when destroyed.
class FileStore::Staging {
 public:
  // mkostemp fills in the XXXXXX and creates the file exclusively. The path is recorded only after
  // success, so a failure leaves file_ empty and nothing to remove.
  explicit Staging(const fs::path& tmp) {
    std::string pattern = (tmp / "upload-XXXXXX").string();
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) FailErrno("cannot create " + pattern);
    file_.path_ = pattern;
  }
  // If Finish was never reached, as after an exception, the descriptor is closed here and file_'s
  // destructor removes the partial file.
  ~Staging() {
    if (fd_ >= 0) close(fd_);
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  void Write(std::string_view bytes) const { WriteAll(fd_, bytes); }

  // Appends `length` bytes of `in` from `offset`: within the system when the
  // file system can, through a small buffer otherwise.
  void CopyFrom(int in, off_t offset, size_t length) const {
    while (length > 0) {
      // The kernel advances `offset` itself, while the output goes at the staging descriptor's own
      // position.
      const ssize_t n = copy_file_range(in, &offset, fd_, nullptr, length, 0);
      if (n < 0 && errno == EINTR) continue;
      // The fallback continues from the offset and length already advanced, so bytes copied so far
      // are not written twice.
      if (n < 0 && CannotCopyInSystem(errno)) return CopyThroughBuffer(in, offset, length);
      if (n < 0) FailErrno("copy");
      if (n == 0) throw std::runtime_error("copy: the source file is shorter than expected");
      length -= static_cast<size_t>(n);
    }
  }

  void CopyThroughBuffer(int in, off_t offset, size_t length) const {
    // The buffer is at most 256 KiB, and smaller when the whole copy is shorter.
    std::string buffer(std::min(length, kWriteBlock), '\0');
    while (length > 0) {
      const ssize_t n = pread(in, buffer.data(), std::min(length, buffer.size()), offset);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) FailErrno("read");
      if (n == 0) throw std::runtime_error("copy: the source file is shorter than expected");
      Write({buffer.data(), static_cast<size_t>(n)});
      offset += n;
      length -= static_cast<size_t>(n);
    }
  }

  // fd_ is set to -1 before close, so the destructor never closes it twice even when close fails.
  // Moving file_ out leaves this Staging with no path to remove.
  Staged Finish(bool flush) {
    if (flush && fsync(fd_) != 0) FailErrno("fsync");
    const int fd = std::exchange(fd_, -1);
    if (close(fd) != 0) FailErrno("close");
    return std::move(file_);
  }

 private:
  int fd_ = -1;
  Staged file_{fs::path()};
};

FileStore::Staged FileStore::StageCopy(const fs::path& source, size_t offset, size_t length) const {
  const UniqueFd in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) FailErrno("cannot open " + source.string());
  Staging staging(root_ / "tmp");
  staging.CopyFrom(in.get(), static_cast<off_t>(offset), length);
  return staging.Finish(/*flush=*/true);
}

std::optional<FileStore::Staged> FileStore::StageStream(
    const std::function<bool(const Sink&)>& produce) const {
  Staging staging(root_ / "tmp");
  // Small chunks are gathered so that the file is written in large blocks.
  std::string pending;
  std::exception_ptr failure;
  // A write failure is kept and rethrown after produce returns, and the sink returns false so that
  // produce stops feeding it.
  const Sink sink = [&](std::string_view chunk) {
    try {
      // For example, with 200 KiB pending and a 100 KiB chunk, 300 KiB exceeds the block, so the
      // pending bytes are written first. A chunk of 256 KiB or more then goes straight to the
      // file.
      if (pending.size() + chunk.size() > kWriteBlock) {
        staging.Write(pending);
        pending.clear();
      }
      if (chunk.size() >= kWriteBlock)
        staging.Write(chunk);
      else
        pending.append(chunk);
      return true;
    } catch (...) {
      failure = std::current_exception();
      return false;
    }
  };
  const bool produced = produce(sink);
  // A write failure is reported even when produce itself returned true.
  if (failure) std::rethrow_exception(failure);
  // Returning here destroys `staging`, which closes the file and removes it.
  if (!produced) return std::nullopt;
  staging.Write(pending);
  return staging.Finish(/*flush=*/false);
}

std::string FileStore::Place(Staged& staged, int64_t album_key, std::string_view stem,
                             std::string_view extension) const {
  const fs::path folder = fs::path("albums") / std::to_string(album_key);
  fs::create_directories(root_ / folder);
  // Retries with a new suffix only when the name is taken (EEXIST).
  for (;;) {
    const fs::path relative =
        folder / (std::string(stem) + "-" + RandomSuffix() + "." + std::string(extension));
    // link() refuses to replace an existing file, which makes the name unique.
    if (link(staged.path_.c_str(), (root_ / relative).c_str()) == 0) {
      std::error_code ignored;
      // Once linked, the stored name holds the content. Clearing path_ stops the Staged's
      // destructor from touching it.
      fs::remove(staged.path_, ignored);
      staged.path_.clear();
      return relative.string();
    }
    // On any other error the Staged still owns its tmp file, which its owner's destructor removes.
    if (errno != EEXIST) FailErrno("cannot store " + relative.string());
  }
}

void FileStore::Remove(const std::string& relative) const {
  std::error_code ignored;
  fs::remove(root_ / relative, ignored);
}

void FileStore::RemoveAllBut(const std::set<std::string>& kept) const {
  std::vector<fs::path> orphans;
  // Directories are skipped, and symlinks are compared and removed like files.
  for (const auto& entry : fs::recursive_directory_iterator(root_ / "albums")) {
    if (entry.symlink_status().type() == fs::file_type::directory) continue;
    // `kept` must hold paths in the same form, relative to the data folder, such as
    // "albums/<key>/<name>".
    if (!kept.contains(entry.path().lexically_relative(root_).string()))
      orphans.push_back(entry.path());
  }
  // Removal waits until the walk is over, so the iterator never sees files vanish beneath it.
  for (const fs::path& orphan : orphans) fs::remove(orphan);
}

std::optional<std::string> ReadBoundedFile(const fs::path& file, size_t max_bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // Reading one byte past the bound detects a larger file: with max 10, an 11-byte file yields
  // gcount 11 and then nullopt.
  std::string bytes(max_bytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer sets eof and fail; only bad marks a read error.
  if (in.bad()) return std::nullopt;
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.size() > max_bytes) return std::nullopt;
  return bytes;
}

std::string StoredExtension(std::string_view file_name,
                            std::initializer_list<std::string_view> allowed) {
  // "Cover.JPG" gives "jpg" and "a.tar.gz" gives "gz". A name with no dot gives an empty extension
  // and so the first allowed one, which means `allowed` must not be empty.
  const size_t dot = file_name.rfind('.');
  std::string ext(dot == std::string_view::npos ? std::string_view() : file_name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string_view a : allowed)
    if (ext == a) return ext;
  return std::string(*allowed.begin());
}

}  // namespace qm::refserver
