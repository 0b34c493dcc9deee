// The AccurateRip database: the address of a disc's entry, the entry's pressings (a
// binary answer read with every length checked), and the verdict on each ripped track.
#pragma once

#include <cstdint>
#include <optional>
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

enum class Accord { kExacte, kDifferente, kAbsente, kNonCalculee };

struct Verdict {
  Accord accord = Accord::kNonCalculee;
  int version = 0;      // 1 or 2 when exact
  int confiance = 0;    // the matching pressing's confidence
  std::u16string Texte() const;
};

// The verdict on track `index` (from 0): exact when a pressing of this disc holds either
// of its checksums (the most confident such pressing counts), different when the disc
// is in the base but no pressing holds them. `pressings` is nothing for a disc absent
// from the base.
Verdict VerdictPiste(size_t index, const std::optional<platform::TrackChecksums>& sums,
                     const platform::AccurateRipDiscId& disc,
                     const std::optional<std::vector<Pressing>>& pressings);

}  // namespace qm::accuraterip
