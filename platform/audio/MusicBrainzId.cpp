#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/audio/AvModule.h"
#include "platform/audio/DiscToc.h"

namespace qm::audio {
namespace {

constexpr int32_t kMaxTrackNumber = 99;
// The gap between the audio session and a data session that follows it.
constexpr int32_t kDataSessionGapFrames = 11400;

std::string Hex(uint32_t value, int digits) {
  char text[9];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// The tracks MusicBrainz counts and the lead-out it hashes. Every track from the
// first up to the last audio track is counted, data tracks among them included; the
// data tracks after the last audio track are left out, the lead-out then being the
// start of the first of them less the gap before a second session. A last track that
// starts after that lead-out cannot be a track of the disc and is left out too, the
// lead-out then being its start.
struct CountedTracks {
  size_t count = 0;
  int32_t leadout = 0;  // frames from the lead-in
};

std::optional<CountedTracks> CountedTracksOf(const DiscToc& toc) {
  const auto audio = std::find_if(toc.tracks.rbegin(), toc.tracks.rend(),
                                  [](const TrackToc& track) { return track.audio; });
  if (audio == toc.tracks.rend()) return std::nullopt;
  CountedTracks counted{static_cast<size_t>(toc.tracks.rend() - audio),
                        toc.leadout + kPregapFrames};
  if (counted.count < toc.tracks.size()) {
    counted.leadout = toc.tracks[counted.count].start + kPregapFrames - kDataSessionGapFrames;
  }
  while (counted.count > 0 && counted.leadout < toc.tracks[counted.count - 1].start + kPregapFrames) {
    --counted.count;
    counted.leadout = toc.tracks[counted.count].start + kPregapFrames;
  }
  if (counted.count == 0) return std::nullopt;
  return counted;
}

// The text MusicBrainz hashes: first and last track, then the lead-out and the 99
// track offsets (0 for an absent track).
std::string HashedText(const DiscToc& toc, const CountedTracks& counted) {
  const int32_t first = toc.first_track;
  const int32_t last = first + static_cast<int32_t>(counted.count) - 1;
  std::string text = Hex(static_cast<uint32_t>(first), 2) + Hex(static_cast<uint32_t>(last), 2) +
                     Hex(static_cast<uint32_t>(counted.leadout), 8);
  for (int32_t number = 1; number <= kMaxTrackNumber; ++number) {
    const bool present = number >= first && number <= last;
    const int32_t offset =
        present ? toc.tracks[static_cast<size_t>(number - first)].start + kPregapFrames : 0;
    text += Hex(static_cast<uint32_t>(offset), 8);
  }
  return text;
}

std::string Sha1Base64(const std::string& text) {
  const AvModule* av = LoadAvModule();
  char encoded[kSha1Base64Size];
  if (av == nullptr || !av->sha1Base64(text.data(), text.size(), encoded)) return {};
  std::string id = encoded;
  for (char& c : id) {
    if (c == '+') c = '.';
    else if (c == '/') c = '_';
    else if (c == '=') c = '-';
  }
  return id;
}

}  // namespace

std::string MusicBrainzDiscId(const DiscToc& toc) {
  if (toc.tracks.empty() || toc.first_track < 1 ||
      toc.first_track + static_cast<int32_t>(toc.tracks.size()) - 1 > kMaxTrackNumber) {
    return {};
  }
  const auto counted = CountedTracksOf(toc);
  if (!counted) return {};
  return Sha1Base64(HashedText(toc, *counted));
}

}  // namespace qm::audio
