// The CD_TEXT blocks of a TOC file: the disc's block with its LANGUAGE_MAP and one
// LANGUAGE block per language, and each track's block. The items of one language
// are kept: the lowest language number the map names (or the lowest given, without
// a map). TITLE, PERFORMER and SONGWRITER are read; other items, strings or
// "{ n, ... }" binary data, are skipped.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <vector>

#include "platform/audio/image/DiscImage.h"
#include "platform/audio/image/SheetLexer.h"

namespace qm::audio {

class TocCdText {
 public:
  // Reads the block that follows a CD_TEXT word at tokens[next]; `track` is 0 for the
  // disc's block. Throws SheetError on a malformed block.
  void ReadBlock(const std::vector<TocToken>& tokens, size_t& next, size_t track);
  void ApplyTo(DiscImage& image) const;

 private:
  std::map<int64_t, std::map<size_t, CdTextItems>> languages_;
  std::set<int64_t> mapped_;
  bool hasMap_ = false;
};

}  // namespace qm::audio
