// A disc image as read from a CUE sheet or a cdrdao TOC file: where its tracks lie on
// the disc, their flags and CD-Text, and where each byte of the disc comes from.
//
// Positions are those of a real disc: logical sector 0 is where a track at CDDB frame
// 150 starts, and a pregap before track 1 (silence or data before its index 1) lies
// from sector 0 on. The disc is a sequence of extents laid end to end, each a range
// of a data file or silence, in bytes of the disc's 2352-byte sectors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::audio {

inline constexpr int64_t kDiscSectorBytes = 2352;
// The longest disc a sheet may describe: 99:59:74 and one sector, what MSF can hold.
inline constexpr int64_t kMaxDiscSectors = 100 * 60 * 75;
inline constexpr int32_t kMaxTracks = 99;

// A data file the image names: its payload (the PCM data of a WAV file, the whole
// file otherwise) lies at [offset, offset + bytes) of the file.
struct ImageFile {
  std::string path;
  uint64_t offset = 0;
  uint64_t bytes = 0;
};

// A range of the disc. With `file` >= 0 it comes from [file_offset, file_offset +
// file_bytes) of that file; audio bytes are copied (byte-swapped when `swap`), data
// sectors read as zeros (their bytes are never audio). With `file` < 0 it is silence.
struct Extent {
  int64_t disc_offset = 0;
  int64_t disc_bytes = 0;
  int32_t file = -1;
  uint64_t file_offset = 0;
  uint64_t file_bytes = 0;
  bool audio = true;
  bool swap = false;
};

struct TrackFlags {
  bool copy = false;
  bool pre_emphasis = false;
  bool four_channel = false;
  bool serial_copy = false;  // CUE's SCMS
  bool operator==(const TrackFlags&) const = default;
};

struct CdTextItems {
  std::string title;
  std::string performer;
  std::string songwriter;
  bool Empty() const { return title.empty() && performer.empty() && songwriter.empty(); }
};

struct ImageTrack {
  int32_t number = 1;
  bool audio = true;
  int32_t begin = 0;   // first sector of the track, its pregap included
  int32_t start = 0;   // index 1
  std::vector<int32_t> indexes;  // index 2 onwards
  TrackFlags flags;
  std::string isrc;
  CdTextItems text;
};

struct DiscImage {
  std::vector<ImageFile> files;
  std::vector<Extent> extents;  // in disc order, end to end from 0 to `leadout` sectors
  std::vector<ImageTrack> tracks;
  int32_t leadout = 0;
  std::string catalog;
  CdTextItems text;  // the album's
};

}  // namespace qm::audio
