// ID3v2 reader and writer: any bytes load without reading past them, every getter
// copes with every loaded body, and a loaded tag saves and loads back to the same
// frames (or the save refuses a frame it cannot write, writing nothing).
#include <algorithm>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "tags/tests/TagProperties.h"

using namespace qm::tags;
using namespace qm::tags::test;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TID3v2Tag tag;
  const int32_t loaded = LoadBytes(tag, Bytes(data, data + size));
  FUZZ_CHECK(loaded == ID3v2Result::Success || loaded == ID3v2Result::NoTagFound ||
             loaded == ID3v2Result::NotSupportedVersion || loaded == ID3v2Result::UnknownError);
  // Bodies come from the input; only a version 2.2 picture grows (its description
  // turns into UTF-16 and its format into a MIME type).
  for (const auto& frame : tag.Frames) FUZZ_CHECK(frame->Stream.Size() <= static_cast<int64_t>(2 * size + 16));
  if (loaded != ID3v2Result::Success) return 0;

  for (const auto& frame : tag.Frames) {
    TID3v2Frame copy;
    copy.Assign(frame.get());
    copy.DeCompress();
    copy.RemoveUnsynchronisation();
    copy.ApplyUnsynchronisation();
  }
  tag.CalculateTagCRC32();
  RunGetters(tag);

  int32_t saved_result = -1;
  const Bytes saved = SaveBytes(tag, 16, &saved_result);
  const bool unwritable = std::any_of(tag.Frames.begin(), tag.Frames.end(), [](const auto& frame) {
    return !ValidFrameID(frame->ID) && frame->Stream.Size() > 0;
  });
  if (unwritable) {
    FUZZ_CHECK(saved_result == ID3v2Result::NotSupportedVersion && saved.empty());
    return 0;
  }
  FUZZ_CHECK(saved_result == ID3v2Result::Success);
  TID3v2Tag again;
  FUZZ_CHECK(LoadBytes(again, saved) == ID3v2Result::Success);
  FUZZ_CHECK(WrittenFrames(again) == WrittenFrames(tag));
  return 0;
}
