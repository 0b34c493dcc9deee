// AccurateRip database entries written for the tests, in the layout the database
// answers with: one block per pressing, its track count (one byte), id1, id2 and the
// CDDB disc id, then per track its confidence (one byte), its CRC and its
// offset-finding CRC, every number 32-bit little-endian. The entry tests check this
// writer against an entry made by independent tools (app/accuraterip/tests/data).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/accuraterip/AccurateRipEntry.h"

namespace qm::test {

inline void PutLe32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(value >> shift & 0xFF);
}

// The entry's bytes; a pressing has at most 255 tracks (its count is one byte).
inline std::string EntryBytes(const std::vector<accuraterip::Pressing>& pressings) {
  std::string out;
  for (const accuraterip::Pressing& p : pressings) {
    out += static_cast<char>(p.tracks.size());
    PutLe32(out, p.id1);
    PutLe32(out, p.id2);
    PutLe32(out, p.cddb);
    for (const accuraterip::TrackEntry& t : p.tracks) {
      out += static_cast<char>(t.confidence);
      PutLe32(out, t.crc);
      PutLe32(out, t.offset_crc);
    }
  }
  return out;
}

// A pressing of `disc` whose tracks have these confidences and CRCs (offset-finding
// CRCs of 0).
inline accuraterip::Pressing PressingOf(const platform::AccurateRipDiscId& disc,
                                        const std::vector<std::pair<uint8_t, uint32_t>>& tracks) {
  accuraterip::Pressing pressing{disc.id1, disc.id2, disc.cddb, {}};
  for (const auto& [confidence, crc] : tracks) pressing.tracks.push_back({confidence, crc, 0});
  return pressing;
}

}  // namespace qm::test
