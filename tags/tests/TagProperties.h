// What any loaded tag must allow, shared by the tag tests and the fuzz target:
// every getter on every frame, and a save that loads back to the same frames.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tags/tests/TagTestUtil.h"

namespace qm::tags::test {

// The frames a save writes: those with a writable identifier and a body.
inline std::vector<std::pair<TFrameID, Bytes>> WrittenFrames(const TID3v2Tag& tag) {
  std::vector<std::pair<TFrameID, Bytes>> out;
  for (const auto& f : tag.Frames) {
    if (ValidFrameID(f->ID) && f->Stream.Size() > 0) out.emplace_back(f->ID, Body(*f));
  }
  return out;
}

// Every getter on every frame, whatever its identifier: none may read past a body.
inline void RunGetters(TID3v2Tag& tag) {
  for (int32_t i = 0; i < tag.FrameCount; ++i) {
    TStringList list;
    TLanguageID language{};
    std::u16string a, b;
    int32_t type = 0, channels = 0;
    uint8_t rating = 0, version = 0;
    uint32_t counter = 0, colour = 0;
    TMemoryStream picture;
    tag.GetUnicodeText(i, false);
    tag.GetUnicodeText(i, true);
    tag.GetUnicodeTextMultiple(i, list);
    tag.GetUnicodeContent(i, language, a);
    tag.GetUnicodeCoverPictureStream(i, picture, a, b, type);
    tag.GetURL(i);
    tag.GetUnicodeUserDefinedURLLink(i, a);
    tag.GetUnicodeUserDefinedTextInformationMultiple(i, a, list);
    tag.GetUFID(i, a);
    tag.GetPopularimeter(i, a, rating, counter);
    tag.GetPlayCount(i);
    tag.GetTime(i);
    tag.GetUnicodeListFrame(i, list);
    tag.GetSEBR(i);
    tag.GetSEFC(i);
    tag.GetAlbumColors(i, counter, colour);
    TID3v2Frame copy;
    copy.Assign(tag.Frames[i].get());
    tag.GetSampleCache(i, true, version, channels);
    tag.Frames[i]->Assign(&copy);  // the cache getter changes its frame; keep the loaded body
  }
}

// Loads `input` and checks what any input must give: a known result, bodies no
// larger than the input allows, every frame operation and getter coping with every
// body, and a save that loads back to the same frames. Returns what broke; empty
// when nothing did.
inline std::string LoadSaveLoadFault(const Bytes& input) {
  TID3v2Tag tag;
  const int32_t loaded = LoadBytes(tag, input);
  if (loaded != ID3v2Result::Success && loaded != ID3v2Result::NoTagFound &&
      loaded != ID3v2Result::NotSupportedVersion && loaded != ID3v2Result::UnknownError) {
    return "load gave " + std::to_string(loaded);
  }
  // Bodies come from the input; only a version 2.2 picture grows, by its
  // description turning into UTF-16 and its format into a MIME type, and in an
  // unsynchronised tag a 0xFF character then takes three bytes (FF 00 00).
  for (const auto& f : tag.Frames) {
    if (f->Stream.Size() > static_cast<int64_t>(3 * input.size() + 16)) return "a body larger than the input";
  }
  if (loaded != ID3v2Result::Success) return "";
  // Work on copies of the frames: every operation must cope with any body.
  for (const auto& f : tag.Frames) {
    TID3v2Frame copy;
    copy.Assign(f.get());
    copy.DeCompress();
    copy.RemoveUnsynchronisation();
    copy.ApplyUnsynchronisation();
  }
  tag.CalculateTagCRC32();
  RunGetters(tag);
  int32_t saved_result = -1;
  const Bytes saved = SaveBytes(tag, 16, &saved_result);
  // A frame holding data under an identifier that cannot be written (an
  // unknown version 2.2 one) makes the save refuse rather than drop it.
  const bool unwritable = std::any_of(tag.Frames.begin(), tag.Frames.end(), [](const auto& f) {
    return !ValidFrameID(f->ID) && f->Stream.Size() > 0;
  });
  if (unwritable) {
    return saved_result == ID3v2Result::NotSupportedVersion && saved.empty() ? "" : "an unwritable frame saved";
  }
  if (saved_result != ID3v2Result::Success) return "save gave " + std::to_string(saved_result);
  TID3v2Tag again;
  if (LoadBytes(again, saved) != ID3v2Result::Success) return "the saved tag does not load";
  if (WrittenFrames(again) != WrittenFrames(tag)) return "the saved tag loads with other frames";
  return "";
}

}  // namespace qm::tags::test
