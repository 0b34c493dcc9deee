// A stream over a file's content that keeps every change in memory, for saves
// that change only the end of a file (ID3v1 tag, Lyrics3 block). The bytes
// before Base() are the file's own; the content from there on is Tail().
// Writes and cuts move the base down as far as they reach, and only what a
// write covers is read back from the file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tags/TagStream.h"

namespace qm::tags {

class TTailEditStream final : public TStream {
 public:
  explicit TTailEditStream(TStream& source) : source_(source), base_(source.Size()) {}

  int64_t Size() const override { return base_ + static_cast<int64_t>(tail_.size()); }
  size_t Read(void* buffer, size_t count) override;
  bool Write(const void* buffer, size_t count) override;
  bool SetSize(int64_t size) override;

  int64_t Base() const { return base_; }
  std::span<const uint8_t> Tail() const { return tail_; }

 private:
  // Brings the file's bytes from `position` to the base in front of the tail.
  bool LowerBase(int64_t position);

  TStream& source_;
  int64_t base_;
  std::vector<uint8_t> tail_;
};

}  // namespace qm::tags
