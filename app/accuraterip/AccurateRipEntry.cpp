/*
 * Turns a disc's AccurateRip identifiers into the URL of its entry, parses the entry's binary
 * answer into pressings, and compares a ripped track's checksums with them. The answer is a run of
 * blocks: a 13-byte header (track count, then id1, id2 and cddb as little-endian 32-bit words)
 * followed by 9 bytes per track (confidence, crc, offset_crc). Matches collects every hit from a
 * pressing of this disc, at any version and offset. VerdictPiste keeps the best hit by
 * Match::Beats, and DecalagesConcordants keeps the offsets of hits that prove. DecalagesARelire
 * lists the nonzero offsets worth computing v2 at, the kind of offsets V2Decales carries.
 */
#include "app/accuraterip/AccurateRipEntry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/TextCodec.h"

namespace qm::accuraterip {
namespace {

constexpr size_t kBlockHeaderBytes = 13;
constexpr size_t kTrackBytes = 9;

uint32_t Le32(std::string_view b, size_t at) {
  return uint32_t{static_cast<uint8_t>(b[at])} | uint32_t{static_cast<uint8_t>(b[at + 1])} << 8 |
         uint32_t{static_cast<uint8_t>(b[at + 2])} << 16 |
         uint32_t{static_cast<uint8_t>(b[at + 3])} << 24;
}

}  // namespace

std::string AdresseEntree(const std::string& base, const platform::AccurateRipDiscId& disc) {
  char id1[9];
  std::snprintf(id1, sizeof id1, "%08x", disc.id1);
  char name[64];
  std::snprintf(name, sizeof name, "dBAR-%03u-%08x-%08x-%08x.bin", disc.audio_tracks, disc.id1,
                disc.id2, disc.cddb);
  // The three directories are id1's last three hex digits, last first: 0x0012abcd gives "0012abcd"
  // and so /d/c/b/.
  return base + "/accuraterip/" + id1[7] + "/" + id1[6] + "/" + id1[5] + "/" + name;
}

std::optional<std::vector<Pressing>> LirePressages(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > kMaxEntryBytes) return std::nullopt;
  std::vector<Pressing> pressings;
  size_t at = 0;
  while (at < bytes.size()) {
    // A block cut short refuses the whole entry rather than returning the pressings read so far;
    // this check also keeps the subtraction below from wrapping.
    if (bytes.size() - at < kBlockHeaderBytes) return std::nullopt;
    const size_t count = static_cast<uint8_t>(bytes[at]);
    // A count of 2 needs 18 bytes after the header, so a 31-byte block is exactly enough.
    if (count == 0 || bytes.size() - at - kBlockHeaderBytes < count * kTrackBytes) {
      return std::nullopt;
    }
    // The header's three words sit at bytes 1, 5 and 9, after the count byte.
    Pressing pressing{Le32(bytes, at + 1), Le32(bytes, at + 5), Le32(bytes, at + 9), {}};
    at += kBlockHeaderBytes;
    for (size_t t = 0; t < count; ++t, at += kTrackBytes) {
      pressing.tracks.push_back(
          {static_cast<uint8_t>(bytes[at]), Le32(bytes, at + 1), Le32(bytes, at + 5)});
    }
    pressings.push_back(std::move(pressing));
  }
  return pressings;
}

std::u16string Verdict::Texte() const {
  const auto number = [](int64_t n) { return text::DecodeUsAscii(std::to_string(n)); };
  switch (accord) {
    case Accord::kExacte: {
      std::u16string pressing;
      // Offset 0 leaves the phrase out. A positive offset gets an explicit plus and a negative one
      // keeps to_string's minus, so +12 gives "exacte (confiance 5, pressage décalé de +12) v1".
      if (decalage != 0) {
        pressing = std::u16string(u", pressage décalé de ") + (decalage > 0 ? u"+" : u"") + number(decalage);
      }
      return u"exacte (confiance " + number(confiance) + pressing + u") v" + number(version);
    }
    case Accord::kDifferente:
      return u"différente";
    case Accord::kAbsente:
      return u"absente de la base";
    case Accord::kNonVerifiable:
      return u"non vérifiable";
    case Accord::kNonCalculee:
      // Falls through to the text after the switch, which also covers any value outside the enum.
      break;
  }
  return u"non vérifiée";
}

std::u16string Verdict::Explication() const {
  if (accord != Accord::kNonVerifiable) return {};
  if (silencieuse) {
    return u"Piste silencieuse : ses sommes de contrôle valent 0, comme celles de tout silence ; "
           u"la base ne peut rien en prouver.";
  }
  return u"Seul un pressage de confiance 0 contient cette piste : aucun autre rip ne la confirme.";
}

namespace {

// One hit of a pressing's track checksum: the checksum version, the pressing's confidence, the
// offset where it was found, and whether the stored crc was 0.
struct Match {
  int version = 0;
  int confidence = 0;
  int32_t offset = 0;
  bool zero = false;   // on a checksum of 0, as any silence gives
  bool Proves() const { return !zero && confidence > 0; }
  // Proof first, then confidence, then the offset nearest to the read, then v2.
  bool Beats(const Match& other) const {
    // Because proof ranks first, a silent or confidence-0 hit never beats one that proves. Among
    // hits that prove, confidence 40 at +12 beats 2 at 0, and 5 at 0 beats 5 at +12.
    if (Proves() != other.Proves()) return Proves();
    if (confidence != other.confidence) return confidence > other.confidence;
    if (std::abs(offset) != std::abs(other.offset)) return std::abs(offset) < std::abs(other.offset);
    return version > other.version;
  }
};

// A block with the same identifiers but another track count is another disc; the index test also
// keeps tracks[index] in range.
bool SameDisc(const Pressing& p, const platform::AccurateRipDiscId& disc, size_t index) {
  return p.id1 == disc.id1 && p.id2 == disc.id2 && p.cddb == disc.cddb &&
         p.tracks.size() == disc.audio_tracks && index < p.tracks.size();
}

// Every offset where `values` (one per offset of the window) holds `crc`; offset 0
// alone when the checksums carry no window.
template <typename Visit>
void OffsetsHolding(const std::vector<uint32_t>& values, uint32_t crc, Visit visit) {
  for (size_t i = 0; i < values.size(); ++i) {
    // Slot i stands for offset i - kOffsetWindow, so slot kOffsetWindow is the read itself and
    // slot 0 is the earliest offset.
    if (values[i] == crc) visit(static_cast<int32_t>(i) - platform::kOffsetWindow);
  }
}

std::vector<Match> Matches(size_t index, const platform::TrackChecksums& sums,
                           const platform::AccurateRipDiscId& disc,
                           const std::vector<Pressing>& pressings, const V2Decales& v2_decales) {
  std::vector<Match> matches;
  for (const Pressing& p : pressings) {
    if (!SameDisc(p, disc, index)) continue;
    const TrackEntry& t = p.tracks[index];
    const auto add = [&](int version, int32_t offset) {
      matches.push_back({version, t.confidence, offset, t.crc == 0});
    };
    // One pressing can add several hits: its crc may equal the v2 at the read, a v2 at another
    // offset, and the v1 at several offsets.
    if (t.crc == sums.v2) add(2, 0);
    for (const auto& [offset, v2] : v2_decales) {
      if (v2 == t.crc) add(2, offset);
    }
    // Without a v1 window, the plain v1 is tried at offset 0 only.
    if (sums.v1_decale.empty()) {
      if (t.crc == sums.v1) add(1, 0);
    } else {
      OffsetsHolding(sums.v1_decale, t.crc, [&](int32_t offset) { add(1, offset); });
    }
  }
  return matches;
}

}  // namespace

Verdict VerdictPiste(size_t index, const std::optional<platform::TrackChecksums>& sums,
                     const platform::AccurateRipDiscId& disc,
                     const std::optional<std::vector<Pressing>>& pressings,
                     const V2Decales& v2_decales) {
  // No checksums gives the default verdict, kNonCalculee, shown as "non vérifiée".
  if (!sums) return {};
  if (!pressings) return {Accord::kAbsente};
  const std::vector<Match> matches = Matches(index, *sums, disc, *pressings, v2_decales);
  if (matches.empty()) return {Accord::kDifferente};
  Match best = matches.front();
  for (const Match& m : matches) {
    // Beats is strict, so among exact ties the earlier hit stays: earlier pressings first and,
    // within one, the order in which Matches added them.
    if (m.Beats(best)) best = m;
  }
  // Since proof ranks first, a best hit that does not prove means no hit proves; silencieuse
  // records whether that hit was on a crc of 0.
  if (!best.Proves()) {
    Verdict verdict{Accord::kNonVerifiable};
    verdict.silencieuse = best.zero;
    return verdict;
  }
  return {Accord::kExacte, best.version, best.confidence, best.offset};
}

std::set<int32_t> DecalagesConcordants(size_t index, const platform::TrackChecksums& sums,
                                       const platform::AccurateRipDiscId& disc,
                                       const std::vector<Pressing>& pressings,
                                       const V2Decales& v2_decales) {
  std::set<int32_t> offsets;
  for (const Match& m : Matches(index, sums, disc, pressings, v2_decales)) {
    // Several pressings or versions at one offset collapse into one entry of the set.
    if (m.Proves()) offsets.insert(m.offset);
  }
  return offsets;
}

std::vector<int32_t> DecalagesARelire(size_t index, const platform::TrackChecksums& sums,
                                      const platform::AccurateRipDiscId& disc,
                                      const std::vector<Pressing>& pressings) {
  std::set<int32_t> pointed;
  const auto keep = [&](int32_t offset) {
    // Offset 0 is left out because the read's own v2 is already known.
    if (offset != 0) pointed.insert(offset);
  };
  for (const Pressing& p : pressings) {
    if (!SameDisc(p, disc, index)) continue;
    const TrackEntry& t = p.tracks[index];
    // Checksums of 0 are skipped, as any silence holds them; with an empty v1 window, the first
    // lookup finds nothing.
    if (t.crc != 0) OffsetsHolding(sums.v1_decale, t.crc, keep);
    if (t.offset_crc != 0) OffsetsHolding(sums.recherche_decalage, t.offset_crc, keep);
  }
  std::vector<int32_t> nearest(pointed.begin(), pointed.end());
  // The set arrives in ascending order and the sort is stable, so at equal distance the negative
  // offset comes first: {-5, 2, 5} becomes {2, -5, 5}.
  std::stable_sort(nearest.begin(), nearest.end(),
                   [](int32_t a, int32_t b) { return std::abs(a) < std::abs(b); });
  if (nearest.size() > kMaxOffsetsReread) nearest.resize(kMaxOffsetsReread);
  return nearest;
}

}  // namespace qm::accuraterip
