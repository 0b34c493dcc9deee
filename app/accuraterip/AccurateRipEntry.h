// The AccurateRip database: the address of a disc's entry, the entry's pressings (a
// binary answer read with every length checked), and the verdict on each ripped track.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AccurateRip.h"

namespace qm::accuraterip {

// An entry larger than this is refused (a real one holds a few dozen pressings).
inline constexpr size_t kMaxEntryBytes = 1 << 20;
inline constexpr char kDefaultServer[] = "http://www.accuraterip.com";

// "<base>/accuraterip/<x>/<y>/<z>/dBAR-<nnn>-<id1>-<id2>-<cddb>.bin".
std::string AdresseEntree(const std::string& base, const platform::AccurateRipDiscId& disc);

struct TrackEntry {
  uint8_t confidence = 0;
  uint32_t crc = 0;
  uint32_t offset_crc = 0;
};

struct Pressing {
  uint32_t id1 = 0;
  uint32_t id2 = 0;
  uint32_t cddb = 0;
  std::vector<TrackEntry> tracks;
};

// Every pressing of the entry, or nothing when the entry is malformed: an empty
// answer, a block cut short, a track count of 0, or more bytes than kMaxEntryBytes.
std::optional<std::vector<Pressing>> LirePressages(std::string_view bytes);

enum class Accord { kExacte, kDifferente, kAbsente, kNonCalculee, kNonVerifiable };

struct Verdict {
  Accord accord = Accord::kNonCalculee;
  int version = 0;        // 1 or 2 when exact
  int confiance = 0;      // the matching pressing's confidence
  int32_t decalage = 0;   // samples further on than the read where the pressing matched
  bool silencieuse = false;  // non vérifiable: the match was on checksums of 0
  std::u16string Texte() const;
  // Why a track is "non vérifiable" (the grid's tooltip); empty for the other verdicts.
  std::u16string Explication() const;
};

// The v2 checksums of a track read again at offsets other than the read's, by offset.
using V2Decales = std::map<int32_t, uint32_t>;

// The verdict on audio track `index` (from 0): exact when a pressing of this disc holds
// one of its checksums, its v1 at any offset within five sectors of the read, its v2
// at the read or at an offset of `v2_decales`; the most confident such pressing counts,
// then the one nearest to the read. A match on checksums of 0 (silence) or on a
// pressing of confidence 0 proves nothing: with no other, the track is "non
// vérifiable". Different when the disc is in the base but no pressing holds them.
// `pressings` is nothing for a disc absent from the base.
Verdict VerdictPiste(size_t index, const std::optional<platform::TrackChecksums>& sums,
                     const platform::AccurateRipDiscId& disc,
                     const std::optional<std::vector<Pressing>>& pressings,
                     const V2Decales& v2_decales = {});

// The offsets at which a pressing that proves something holds the track's checksums.
std::set<int32_t> DecalagesConcordants(size_t index, const platform::TrackChecksums& sums,
                                       const platform::AccurateRipDiscId& disc,
                                       const std::vector<Pressing>& pressings,
                                       const V2Decales& v2_decales = {});

// The offsets other than 0 where the v2 checksum of track `index` is worth computing:
// where its v1 matches a pressing, or where the pressing's offset-finding checksum
// matches the track's; the nearest ones first, at most kMaxOffsetsReread.
inline constexpr size_t kMaxOffsetsReread = 4;
std::vector<int32_t> DecalagesARelire(size_t index, const platform::TrackChecksums& sums,
                                      const platform::AccurateRipDiscId& disc,
                                      const std::vector<Pressing>& pressings);

}  // namespace qm::accuraterip
