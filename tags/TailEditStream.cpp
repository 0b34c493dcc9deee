/*
 * Reads come from the source below base_ and from tail_ from there on. A write below base_ first
 * has LowerBase pull the source bytes up to the old base into tail_, so tail_ always holds the
 * content from base_ to Size(). The source is only read, never written.
 */
#include "tags/TailEditStream.h"

#include <algorithm>
#include <cstring>

namespace qm::tags {

size_t TTailEditStream::Read(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  if (position_ < base_) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(base_ - position_, static_cast<int64_t>(count)));
    if (!source_.Seek(position_)) return 0;
    done = source_.Read(out, n);
    position_ += static_cast<int64_t>(done);
    // A short read of the source ends the read there.
    if (done < n) return done;
  }
  if (done < count && position_ < Size()) {
    const size_t offset = static_cast<size_t>(position_ - base_);
    const size_t n = std::min(count - done, tail_.size() - offset);
    std::memcpy(out + done, tail_.data() + offset, n);
    done += n;
    position_ += static_cast<int64_t>(n);
  }
  return done;
}

bool TTailEditStream::Write(const void* buffer, size_t count) {
  if (count == 0) return true;
  if (position_ > Size() && !SetSize(position_)) return false;
  // For example, with a 1000-byte source, a 3-byte write at 872 makes LowerBase read 128 bytes and
  // set base_ to 872; the write then overwrites the first 3 of those bytes.
  if (position_ < base_ && !LowerBase(position_)) return false;
  const size_t offset = static_cast<size_t>(position_ - base_);
  if (offset + count > tail_.size()) tail_.resize(offset + count);
  std::memcpy(tail_.data() + offset, buffer, count);
  position_ += static_cast<int64_t>(count);
  return true;
}

bool TTailEditStream::SetSize(int64_t size) {
  if (size < 0) return false;
  if (size < base_) {
    // A cut below the base drops the whole tail and needs no read.
    base_ = size;
    tail_.clear();
  } else {
    tail_.resize(static_cast<size_t>(size - base_));
  }
  return true;
}

bool TTailEditStream::LowerBase(int64_t position) {
  std::vector<uint8_t> bytes(static_cast<size_t>(base_ - position));
  if (!source_.Seek(position) || !source_.ReadExact(bytes.data(), bytes.size())) return false;
  tail_.insert(tail_.begin(), bytes.begin(), bytes.end());
  base_ = position;
  return true;
}

}  // namespace qm::tags
