/*
 * Builds a multipart/form-data body as a list of segments: runs of bytes held in memory alternate
 * with open files, and the closing line is kept apart. The Add methods append segments in field
 * order, and Length adds up the lengths fixed when each segment was added. Read walks the segments
 * by index and offset, copying memory bytes and fetching file bytes with pread. Rewind resets that
 * position so the client can send the body again. Files stay open, with their shared lock, until
 * the form is destroyed.
 */
#include "app/catalogue/MultipartForm.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace qm::catalogue {
namespace {

// Each time field is two zero-padded digits and the milliseconds are three (42 ms gives "042").
// With the "--" that opens each part line, a delimiter line starts with ten hyphens.
std::string MakeBoundary(std::chrono::system_clock::time_point created) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(created);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(created.time_since_epoch()).count() %
      1000;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d%02d%03d", local.tm_mon + 1,
                local.tm_mday, local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  return std::string(8, '-') + stamp;
}

[[noreturn]] void ThrowOpenError(const std::filesystem::path& path, int error) {
  throw std::runtime_error("Impossible d'ouvrir le fichier \"" + path.string() + "\". " +
                           std::strerror(error));
}

// Opens a regular file for reading with writers locked out.
UniqueFd OpenLockedForReading(const std::filesystem::path& path, uint64_t& size) {
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) ThrowOpenError(path, errno);
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) ThrowOpenError(path, errno);
  // A directory or any other file that is not regular is refused, and the error carries the text
  // of EISDIR.
  if (!S_ISREG(st.st_mode)) ThrowOpenError(path, EISDIR);
  // The shared lock does not wait: the open fails at once while another process holds an exclusive
  // flock on the file.
  if (flock(fd.get(), LOCK_SH | LOCK_NB) != 0) ThrowOpenError(path, errno);
  // The length is fixed here, and Read later sends exactly this many bytes of the file.
  size = static_cast<uint64_t>(st.st_size);
  return fd;
}

}  // namespace

formulaire_multipart::formulaire_multipart(std::chrono::system_clock::time_point created)
    : boundary_(MakeBoundary(created)) {
  closing_.bytes = "--" + boundary_ + "--\r\n";
  closing_.length = closing_.bytes.size();
}

void formulaire_multipart::AppendBytes(const std::string& bytes) {
  // Bytes join the last segment unless it is a file, so two memory runs never lie side by side,
  // and the "\r\n" after a file starts a new segment.
  if (segments_.empty() || segments_.back().file) segments_.emplace_back();
  segments_.back().bytes += bytes;
  segments_.back().length = segments_.back().bytes.size();
}

void formulaire_multipart::AddPartHead(const std::string& disposition,
                                       const std::string& content_type) {
  AppendBytes("--" + boundary_ + "\r\nContent-Disposition: form-data; " + disposition +
              "\r\nContent-Type: " + content_type +
              "\r\nContent-Transfer-Encoding: binary\r\n\r\n");
}

void formulaire_multipart::AddText(const std::string& name, const std::string& value) {
  AddPartHead("name=\"" + name + "\"", "text/plain");
  AppendBytes(value + "\r\n");
}

void formulaire_multipart::AddFile(const std::string& name, const std::filesystem::path& path,
                                   const std::string& content_type) {
  Segment file;
  // The file is opened before anything is appended, so a throw leaves the form as it was.
  file.file = OpenLockedForReading(path, file.length);
  AddPartHead("name=\"" + name + "\"; filename=\"" + path.filename().string() + "\"",
              content_type);
  segments_.push_back(std::move(file));
  AppendBytes("\r\n");
}

uint64_t formulaire_multipart::Length() const {
  uint64_t total = closing_.length;
  for (const Segment& s : segments_) total += s.length;
  return total;
}

void formulaire_multipart::Rewind() { segment_ = 0, offset_ = 0; }

size_t formulaire_multipart::Read(char* out, size_t capacity) {
  size_t done = 0;
  // segment_ equal to segments_.size() stands for the closing line. Once past it, every call
  // returns 0.
  while (done < capacity && segment_ <= segments_.size()) {
    const Segment& s = segment_ < segments_.size() ? segments_[segment_] : closing_;
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(capacity - done, s.length - offset_));
    // A used-up or empty segment, such as an empty file, moves the position on. When the capacity
    // ran out exactly at a segment's end, the next call takes this step first.
    if (want == 0) {
      ++segment_, offset_ = 0;
      continue;
    }
    if (!s.file) {
      std::memcpy(out + done, s.bytes.data() + offset_, want);
    } else {
      ssize_t n;
      // pread reads at an explicit offset, so Rewind needs no seek. It may return fewer bytes than
      // asked, and the loop then asks again for the rest.
      do n = pread(s.file.get(), out + done, want, static_cast<off_t>(offset_));
      while (n < 0 && errno == EINTR);
      if (n <= 0) throw std::runtime_error("the file of an upload shrank or cannot be read");
      done += static_cast<size_t>(n), offset_ += static_cast<uint64_t>(n);
      continue;
    }
    done += want, offset_ += want;
  }
  return done;
}

}  // namespace qm::catalogue
