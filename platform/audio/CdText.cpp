/*
 * Gathers the title, performer and songwriter of the album and of each track. CUE or TOC images go
 * through the image's own sheet reader, everything else through libcdio. The non-empty values are
 * then packed into one NUL-separated string ended by a second NUL.
 */
#include "platform/audio/CdText.h"

#include <cdio/cdtext.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/image/SheetImage.h"

namespace qm::audio {
namespace {

// A longer field is cut: real CD-Text holds at most a few hundred characters per item.
constexpr size_t kMaxFieldBytes = 1024;

std::string Field(cdtext_t* cdtext, cdtext_field_t field, int32_t track) {
  const char* value = cdtext_get_const(cdtext, field, static_cast<track_t>(track));
  // A missing field is empty, and strnlen stops at kMaxFieldBytes even without a terminating NUL
  // within that range.
  return value == nullptr ? std::string() : std::string(value, ::strnlen(value, kMaxFieldBytes));
}

// The album's items then each track's, from a drive or a Nero image through libcdio.
std::optional<std::vector<CdTextItems>> LibcdioItems(const DriveInfo& info, int32_t track_count) {
  const CdioHandle cd = OpenDrive(info);
  if (!cd) return std::nullopt;
  cdtext_t* cdtext = cdio_get_cdtext(cd.get());
  if (cdtext == nullptr) return std::nullopt;
  std::vector<CdTextItems> items;
  // Entry 0 is the album, so track_count tracks give track_count + 1 entries.
  for (int32_t track = 0; track <= track_count; ++track) {
    items.push_back({Field(cdtext, CDTEXT_FIELD_TITLE, track),
                     Field(cdtext, CDTEXT_FIELD_PERFORMER, track),
                     Field(cdtext, CDTEXT_FIELD_SONGWRITER, track)});
  }
  return items;
}

std::optional<std::vector<CdTextItems>> SheetItems(const std::string& path) {
  const LoadedSheet sheet = LoadSheetImage(path);
  if (!sheet.image) return std::nullopt;
  // Here the track count comes from the sheet, not from the TOC.
  std::vector<CdTextItems> items{sheet.image->text};
  for (const ImageTrack& track : sheet.image->tracks) items.push_back(track.text);
  return items;
}

}  // namespace

std::optional<std::string> ReadCdText(const DriveInfo& info, int32_t track_count) {
  const auto items = info.IsImage() && IsSheetImage(info.path) ? SheetItems(info.path)
                                                                : LibcdioItems(info, track_count);
  if (!items) return std::nullopt;
  std::string out;
  for (size_t track = 0; track < items->size(); ++track) {
    const CdTextItems& item = (*items)[track];
    for (const auto& [value, name] : {std::pair{&item.title, "TITLE"},
                                      std::pair{&item.performer, "PERFORMER"},
                                      std::pair{&item.songwriter, "SONGWRITER"}}) {
      // Example: album title A and track 1 performer B give TITLE0=A, a NUL, PERFORMER1=B, a NUL,
      // and then the final NUL.
      if (!value->empty()) out += name + std::to_string(track) + '=' + *value + '\0';
    }
  }
  // All fields empty counts as no CD-Text.
  if (out.empty()) return std::nullopt;
  return out + '\0';
}

}  // namespace qm::audio
