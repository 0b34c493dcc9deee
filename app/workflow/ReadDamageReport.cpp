/*
 * Turns the unreadable sector ranges that platform::SecteursIllisibles reports for each track into
 * French log lines and questions. LireDegats collects only the tracks that have damage. The text
 * builders share Range, which shows each range as times from the track's start and as disc sector
 * numbers, and Sum, which totals sectors and ranges.
 */
#include "app/workflow/ReadDamageReport.h"

#include <algorithm>
#include <cstdio>

#include "common/TextCodec.h"

namespace qm::workflow {
namespace {

// A CD holds 75 sectors per second of audio, so sector counts convert straight to times.
constexpr uint32_t kFramesPerSecond = 75;
constexpr char16_t kPassages[] = u"passages illisibles remplacés par du silence";

std::u16string Number(uint64_t value) { return text::DecodeUsAscii(std::to_string(value)); }

// "1 secteur", "25 secteurs".
std::u16string Count(uint64_t value, const std::u16string& noun) {
  return Number(value) + u" " + noun + (value > 1 ? u"s" : u"");
}

std::u16string Time(uint32_t sectors) {
  // Sector 89 gives 1 s with 14 sectors left over: 00:01.14, where the last field counts sectors,
  // not hundredths.
  const uint32_t seconds = sectors / kFramesPerSecond;
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u.%02u", seconds / 60, seconds % 60,
                sectors % kFramesPerSecond);
  return text::DecodeUsAscii(text);
}

// "00:01.00-00:01.15 (secteurs 75-89)".
std::u16string Range(uint32_t track_start, const platform::DamagedRange& plage) {
  // Times count from the track's start, sector numbers are disc-wide, and the end time is that of
  // the sector after the range; the example above is a range of 15 sectors from 75 on a track
  // starting at 0.
  const uint32_t from = plage.first - track_start;
  const uint32_t last = plage.first + plage.count - 1;
  const std::u16string sectors = plage.count == 1
                                     ? u"secteur " + Number(plage.first)
                                     : u"secteurs " + Number(plage.first) + u"-" + Number(last);
  return Time(from) + u"-" + Time(from + plage.count) + u" (" + sectors + u")";
}

std::u16string Others(size_t count) { return u"… et " + Number(count) + u" autres"; }

struct Totals {
  uint64_t sectors = 0;
  size_t ranges = 0;
};

Totals Sum(const std::vector<PisteEndommagee>& pistes) {
  Totals totals;
  for (const auto& piste : pistes) {
    totals.ranges += piste.plages.size();
    for (const auto& plage : piste.plages) totals.sectors += plage.count;
  }
  return totals;
}

// "16 secteurs en 2 plages".
std::u16string Extent(const Totals& totals) {
  return Count(totals.sectors, u"secteur") + u" en " + Count(totals.ranges, u"plage");
}

// The disc's first ranges, each after its track's `label` and number and `between`,
// joined by `separator`.
std::u16string DiscRanges(const std::vector<PisteEndommagee>& pistes, const std::u16string& label,
                          const std::u16string& between, const std::u16string& separator) {
  std::u16string text;
  size_t shown = 0;
  for (const auto& piste : pistes) {
    for (const auto& plage : piste.plages) {
      // Once kPlagesMontrees ranges are shown, the rest are only skipped; the count of the hidden
      // ones comes from Sum.
      if (shown == kPlagesMontrees) continue;
      if (shown++ > 0) text += separator;
      text += label + Number(piste.numero) + between + Range(piste.debut, plage);
    }
  }
  const size_t total = Sum(pistes).ranges;
  if (total > shown) text += separator + Others(total - shown);
  return text;
}

}  // namespace

std::vector<PisteEndommagee> LireDegats(uint32_t drive, const std::vector<int>& numeros) {
  std::vector<PisteEndommagee> damaged;
  for (size_t i = 0; i < numeros.size(); ++i) {
    platform::TrackDamage damage =
        platform::SecteursIllisibles(drive, static_cast<uint32_t>(numeros[i] - 1));
    if (!damage.ranges.empty()) {
      damaged.push_back({static_cast<int>(i + 1), damage.track_start, std::move(damage.ranges)});
    }
  }
  return damaged;
}

std::u16string PlagesEnTemps(const PisteEndommagee& piste, size_t montrees) {
  std::u16string text;
  // At most montrees ranges are written out, and the rest only as a count.
  const size_t shown = std::min(montrees, piste.plages.size());
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) text += u", ";
    text += Range(piste.debut, piste.plages[i]);
  }
  if (piste.plages.size() > shown) text += u" " + Others(piste.plages.size() - shown);
  return text;
}

std::u16string LigneDegats(const PisteEndommagee& piste, size_t montrees) {
  return u"Piste " + Number(piste.numero) + u" : " + kPassages + u" : " + Extent(Sum({piste})) +
         u" : " + PlagesEnTemps(piste, montrees);
}

std::u16string LigneRelus(int numero, uint32_t relus) {
  // As in Count, only more than one takes the plural, so 0 and 1 both read as singular.
  return u"Piste " + Number(numero) + u" : " + Count(relus, u"secteur") +
         (relus > 1 ? u" lus" : u" lu") + u" seulement après de nouveaux essais";
}

std::u16string ResumeDegats(const std::vector<PisteEndommagee>& pistes, size_t tracks) {
  // tracks is only shown, as the total the damaged tracks are counted against.
  return u"Rip terminé : " + Number(pistes.size()) + u" piste(s) sur " + Number(tracks) +
         u" avec des " + kPassages + u" : " + Extent(Sum(pistes)) + u" : " +
         DiscRanges(pistes, u"piste ", u" ", u", ");
}

std::u16string QuestionEnvoiDegats(const std::vector<PisteEndommagee>& pistes) {
  return u"Le CD n'a pas pu être lu entièrement : " + Extent(Sum(pistes)) + u", " + kPassages +
         u".\r\n" + DiscRanges(pistes, u"Piste ", u" : ", u"\r\n") +
         u"\r\nEnvoyer quand même ces pistes vers Quavermill ?";
}

}  // namespace qm::workflow
