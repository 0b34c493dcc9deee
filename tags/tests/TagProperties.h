// What any loaded tag must allow, shared by the tag tests and the fuzz target:
// every getter on every frame, and the frames a save writes.
#pragma once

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

}  // namespace qm::tags::test
