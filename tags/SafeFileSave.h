// Changing a range of a file so that a process killed at any moment leaves
// under the file's name either the whole old content or the whole new one.
//
// A change that one write inside one memory page makes (or one cut of the
// file's end) is made in place: the kernel copies a write page by page and
// gives way to a kill only between pages, so such a write is never torn by
// one. Any other change writes the new content beside the file and renames
// it over the file (TFileReplacement).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "tags/TagStream.h"

namespace qm::tags {

enum class TSaveResult { Saved, Locked, CannotCreate, WriteFailed };

struct TSaveTarget {
  const std::filesystem::path& name;
  TStream& content;        // what the file holds now; empty for a file yet to be created
  bool writable_in_place;  // `content` is the file itself, open for writing
  bool exclusive;          // no other open of this program holds the file
};

// Makes the bytes [from, to) of the file become `bytes`; the rest is kept.
// A replacement of the whole file needs `exclusive` (Locked otherwise).
TSaveResult SpliceFile(const TSaveTarget& target, int64_t from, int64_t to, std::span<const uint8_t> bytes);

// Has `write` put the file's whole new content into a replacement beside the
// file, then puts it in the file's place; WriteFailed when `write` returns
// false. Needs `exclusive` (Locked otherwise).
TSaveResult ReplaceFile(const TSaveTarget& target, const std::function<bool(TFileStream&)>& write);

}  // namespace qm::tags
