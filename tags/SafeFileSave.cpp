/*
 * SpliceFile checks the range and, when the content may be written in place, lets TryInPlace drop
 * the bytes the change shares with the current content at its start and end, then apply the rest
 * with one write or one cut. Any other change goes to Replace, which streams the kept head, the
 * new bytes and the kept rest into ReplaceFile's replacement.
 */
#include "tags/SafeFileSave.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "tags/FileReplacement.h"

namespace qm::tags {
namespace {

// With a 4096-byte page, position 4000 and length 96 end at byte 4095 and pass, while length 97
// reaches byte 4096 and fails.
bool WithinOnePage(int64_t position, int64_t length) {
  static const int64_t page = std::max<long>(sysconf(_SC_PAGESIZE), 4096);
  return position / page == (position + length - 1) / page;
}

constexpr int64_t kCompareBlock = 64 * 1024;

// How many of the first `limit` bytes of `bytes` equal the content at `from`.
int64_t CommonPrefix(TStream& content, int64_t from, int64_t limit, std::span<const uint8_t> bytes) {
  limit = std::min(limit, static_cast<int64_t>(bytes.size()));
  std::vector<uint8_t> old(kCompareBlock);
  int64_t same = 0;
  while (same < limit) {
    const size_t n = static_cast<size_t>(std::min(limit - same, kCompareBlock));
    // A failed seek or short read ends the count at what matched so far.
    if (!content.Seek(from + same) || !content.ReadExact(old.data(), n)) break;
    const auto first = bytes.begin() + same;
    const auto diff = std::mismatch(old.begin(), old.begin() + static_cast<long>(n), first);
    same += diff.first - old.begin();
    if (diff.first != old.begin() + static_cast<long>(n)) break;
  }
  return same;
}

// How many of the last `limit` bytes of `bytes` equal the content ending at `to`.
int64_t CommonSuffix(TStream& content, int64_t to, int64_t limit, std::span<const uint8_t> bytes) {
  std::vector<uint8_t> old(kCompareBlock);
  int64_t same = 0;
  while (same < limit) {
    const size_t n = static_cast<size_t>(std::min(limit - same, kCompareBlock));
    const int64_t start = to - same - static_cast<int64_t>(n);
    if (!content.Seek(start) || !content.ReadExact(old.data(), n)) break;
    const auto last = bytes.rbegin() + same;
    // Starts at old[n - 1], which skips the unused part of a short block, and walks down against
    // `bytes` from its end.
    const auto diff = std::mismatch(old.rbegin() + static_cast<long>(kCompareBlock - n), old.rend(), last);
    same += diff.first - (old.rbegin() + static_cast<long>(kCompareBlock - n));
    if (diff.first != old.rend()) break;
  }
  return same;
}

// Makes the change in place when one system call that a kill cannot split
// makes it; false when it needs a replacement.
bool TryInPlace(const TSaveTarget& target, int64_t from, int64_t to, std::span<const uint8_t> bytes,
                TSaveResult& result) {
  TStream& content = target.content;
  const int64_t size = content.Size();
  const int64_t length = static_cast<int64_t>(bytes.size());
  const bool same_length = to - from == length;
  const bool at_end = to == size;
  // Only these two shapes leave every later byte where it is.
  if (!same_length && !at_end) return false;
  const int64_t prefix = CommonPrefix(content, from, to - from, bytes);
  // The suffix limit keeps the two matches apart. Example: 128 new bytes for 872..1000 of a
  // 1000-byte file that differ only at indices 3..32 give prefix 3, suffix 95, and 30 changed
  // bytes written at 875.
  const int64_t suffix = same_length ? CommonSuffix(content, to, length - prefix, bytes) : 0;
  const auto changed = bytes.subspan(static_cast<size_t>(prefix), static_cast<size_t>(length - prefix - suffix));
  const int64_t position = from + prefix;
  const int64_t new_size = size - (to - from) + length;
  if (changed.empty() && new_size == size) {
    result = TSaveResult::Saved;
    return true;
  }
  // A pure cut at the end takes one truncate.
  if (changed.empty() && new_size < size) {
    result = content.SetSize(new_size) ? TSaveResult::Saved : TSaveResult::WriteFailed;
    return true;
  }
  // A shrink with new bytes needs both a write and a cut, and a span across pages could be torn,
  // so both go to a replacement.
  if (new_size < size || !WithinOnePage(position, static_cast<int64_t>(changed.size()))) return false;
  result = content.Seek(position) && content.Write(changed.data(), changed.size()) ? TSaveResult::Saved
                                                                                  : TSaveResult::WriteFailed;
  return true;
}

TSaveResult Replace(const TSaveTarget& target, int64_t from, int64_t to, std::span<const uint8_t> bytes) {
  TStream& content = target.content;
  return ReplaceFile(target, [&](TFileStream& out) {
    // The seek to `to` skips the replaced range [from, to) of the old content.
    return content.Seek(0) && out.CopyFrom(content, from) && out.Write(bytes.data(), bytes.size()) &&
           content.Seek(to) && out.CopyFrom(content, content.Size() - to);
  });
}

}  // namespace

TSaveResult ReplaceFile(const TSaveTarget& target, const std::function<bool(TFileStream&)>& write) {
  if (!target.exclusive) return TSaveResult::Locked;
  auto replacement = TFileReplacement::Begin(target.name);
  if (!replacement) return TSaveResult::CannotCreate;
  // && skips Commit when `write` fails.
  return write(replacement->Stream()) && replacement->Commit() ? TSaveResult::Saved : TSaveResult::WriteFailed;
}

TSaveResult SpliceFile(const TSaveTarget& target, int64_t from, int64_t to, std::span<const uint8_t> bytes) {
  if (from < 0 || to < from || to > target.content.Size()) return TSaveResult::WriteFailed;
  TSaveResult result{};
  // TryInPlace sets `result` whenever it returns true.
  if (target.writable_in_place && TryInPlace(target, from, to, bytes, result)) return result;
  return Replace(target, from, to, bytes);
}

}  // namespace qm::tags
