#include "app/accuraterip/AccurateRipEntry.h"

#include <cstdio>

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
  return base + "/accuraterip/" + id1[7] + "/" + id1[6] + "/" + id1[5] + "/" + name;
}

std::optional<std::vector<Pressing>> LirePressages(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > kMaxEntryBytes) return std::nullopt;
  std::vector<Pressing> pressings;
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < kBlockHeaderBytes) return std::nullopt;
    const size_t count = static_cast<uint8_t>(bytes[at]);
    if (count == 0 || bytes.size() - at - kBlockHeaderBytes < count * kTrackBytes) {
      return std::nullopt;
    }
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
  switch (accord) {
    case Accord::kExacte:
      return u"exacte (confiance " + text::DecodeUsAscii(std::to_string(confiance)) + u") v" +
             text::DecodeUsAscii(std::to_string(version));
    case Accord::kDifferente:
      return u"différente";
    case Accord::kAbsente:
      return u"absente de la base";
    case Accord::kNonCalculee:
      break;
  }
  return u"non vérifiée";
}

Verdict VerdictPiste(size_t index, const std::optional<platform::TrackChecksums>& sums,
                     const platform::AccurateRipDiscId& disc,
                     const std::optional<std::vector<Pressing>>& pressings) {
  if (!sums) return {};
  if (!pressings) return {Accord::kAbsente};
  Verdict verdict{Accord::kDifferente};
  for (const Pressing& p : *pressings) {
    const bool same_disc = p.id1 == disc.id1 && p.id2 == disc.id2 && p.cddb == disc.cddb &&
                           p.tracks.size() == disc.audio_tracks && index < p.tracks.size();
    if (!same_disc) continue;
    const TrackEntry& t = p.tracks[index];
    const int version = t.crc == sums->v2 ? 2 : t.crc == sums->v1 ? 1 : 0;
    if (version != 0 && t.confidence >= verdict.confiance) {
      verdict = {Accord::kExacte, version, t.confidence};
    }
  }
  return verdict;
}

}  // namespace qm::accuraterip
