// ID3v1 tag and Lyrics3 v2 block at the end of any bytes: loading reads nothing past
// them, and what was loaded saves (block, then tag, after some audio) and loads back
// to the same fields, as far as each format holds them.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "common/TextCodec.h"
#include "fuzz/FuzzCheck.h"
#include "tags/FrameBody.h"
#include "tags/ID3v1Tag.h"

using namespace qm::tags;

namespace {

constexpr size_t kFieldWidth = 30;
constexpr size_t kYearWidth = 4;

// What a text field of `width` bytes holds after a save and a load.
std::u16string Stored(const std::u16string& text, size_t width) {
  return ReadTagText(qm::text::EncodeUsAscii(text).substr(0, width));
}

// What a Lyrics3 field reads back as: written in UTF-8, read byte per character.
std::u16string Reread(const std::u16string& text) { return DecodeLatin1(qm::text::EncodeUtf8(text)); }

// A real block's field identifiers are three ASCII capitals. Others are written in
// US-ASCII with letters folded to their base letter, so that one may come back as
// another ("EÁL" as "EAL"): the fields are compared only for ASCII identifiers.
bool AsciiIds(const TID3v1Tag& tag) {
  return std::all_of(tag.LyricsFrames.begin(), tag.LyricsFrames.end(), [](const auto& frame) {
    return std::all_of(frame->ID.begin(), frame->ID.end(), [](char16_t c) { return c < 0x80; });
  });
}

const std::u16string& SavedContent(const TID3v1Tag& tag, const TID3LyricsFrame& frame) {
  return frame.ID == u"EAL" ? tag.Album : frame.ID == u"EAR" ? tag.Artist
       : frame.ID == u"ETT" ? tag.Title : frame.Data;
}

bool SavedAsField(const TID3LyricsFrame& frame) { return !frame.Data.empty() && frame.ID != u"IND"; }

void CheckLyricsSavedAgain(const TID3v1Tag& tag, const TID3v1Tag& again) {
  // The indicator field comes first, then every other field that has content.
  FUZZ_CHECK(!again.LyricsFrames.empty() && again.LyricsFrames[0]->ID == u"IND");
  size_t next = 1;
  for (const auto& frame : tag.LyricsFrames) {
    if (!SavedAsField(*frame)) continue;
    FUZZ_CHECK(next < again.LyricsFrames.size());
    FUZZ_CHECK(again.LyricsFrames[next]->ID == frame->ID);
    FUZZ_CHECK(again.LyricsFrames[next]->Data == Reread(SavedContent(tag, *frame)));
    ++next;
  }
  FUZZ_CHECK(next == again.LyricsFrames.size());
  FUZZ_CHECK(again.LyricsHasTimeStamp == tag.LyricsHasTimeStamp);
  FUZZ_CHECK(again.InhibitTracksForRandomSelection == tag.InhibitTracksForRandomSelection);
}

void CheckTagSavedAgain(const TID3v1Tag& tag, const TID3v1Tag& again) {
  FUZZ_CHECK(again.Year == Stored(tag.Year, kYearWidth));
  FUZZ_CHECK(again.Comment == Stored(tag.Comment, kFieldWidth));
  FUZZ_CHECK(again.Genre == tag.Genre);
  // A comment that leaves the last two bytes free makes room for the track number.
  const bool room_for_track = qm::text::EncodeUsAscii(tag.Comment).size() <= kFieldWidth - 2;
  FUZZ_CHECK(again.Track == (room_for_track ? tag.Track : 0));
  // An extended field of the block, read back, replaces the short one it completes.
  for (auto [before, after] : {std::pair{&tag.Title, &again.Title}, std::pair{&tag.Artist, &again.Artist},
                               std::pair{&tag.Album, &again.Album}}) {
    FUZZ_CHECK(*after == Stored(*before, kFieldWidth) || *after == Reread(*before));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream(std::vector<uint8_t>(data, data + size));
  TID3v1Tag tag;
  stream.Seek(std::max<int64_t>(0, stream.Size() - 128));
  const bool has_tag = tag.LoadFromStream(stream) == ID3v1Result::Success;
  tag.LoadLyricsTag(stream);
  for (const auto& frame : tag.LyricsFrames) FUZZ_CHECK(frame->Data.size() <= size);
  if (!has_tag) return 0;

  TMemoryStream saved(std::vector<uint8_t>{'a', 'u', 'd', 'i', 'o'});
  const bool block_written = tag.LyricsTagSaveToStream(saved) == ID3v1Result::Success;
  saved.Seek(saved.Size());
  FUZZ_CHECK(tag.SaveToStream(saved) == ID3v1Result::Success);

  TID3v1Tag again;
  saved.Seek(saved.Size() - 128);
  FUZZ_CHECK(again.LoadFromStream(saved) == ID3v1Result::Success);
  const bool block_read = again.LoadLyricsTag(saved) == ID3v1Result::Success;
  FUZZ_CHECK(block_read == block_written);
  if (!AsciiIds(tag)) return 0;
  if (block_read) CheckLyricsSavedAgain(tag, again);
  CheckTagSavedAgain(tag, again);
  return 0;
}
