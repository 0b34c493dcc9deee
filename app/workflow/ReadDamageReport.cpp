#include "app/workflow/ReadDamageReport.h"

#include <cstdio>

#include "common/TextCodec.h"

namespace qm::workflow {
namespace {

constexpr uint32_t kFramesPerSecond = 75;

std::u16string Time(uint32_t sectors) {
  const uint32_t seconds = sectors / kFramesPerSecond;
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u.%02u", seconds / 60, seconds % 60,
                sectors % kFramesPerSecond);
  return text::DecodeUsAscii(text);
}

}  // namespace

std::vector<PisteEndommagee> LireDegats(uint32_t drive, const std::vector<int>& numeros) {
  std::vector<PisteEndommagee> damaged;
  for (size_t i = 0; i < numeros.size(); ++i) {
    auto plages = platform::SecteursIllisibles(drive, static_cast<uint32_t>(numeros[i] - 1));
    if (!plages.empty()) damaged.push_back({static_cast<int>(i + 1), std::move(plages)});
  }
  return damaged;
}

std::u16string PlagesEnTemps(const std::vector<platform::DamagedRange>& plages) {
  std::u16string text;
  for (const auto& plage : plages) {
    if (!text.empty()) text += u", ";
    text += Time(plage.first) + u"-" + Time(plage.first + plage.count);
  }
  return text;
}

std::u16string LigneDegats(const PisteEndommagee& piste) {
  return u"Piste " + text::DecodeUsAscii(std::to_string(piste.numero)) +
         u" : passages illisibles remplacés par du silence : " + PlagesEnTemps(piste.plages);
}

std::u16string ResumeDegats(size_t damaged, size_t tracks) {
  return u"Rip terminé : " + text::DecodeUsAscii(std::to_string(damaged)) + u" piste(s) sur " +
         text::DecodeUsAscii(std::to_string(tracks)) + u" avec des passages illisibles remplacés par du silence";
}

std::u16string QuestionEnvoiDegats(const std::vector<PisteEndommagee>& pistes) {
  std::u16string text = u"Le CD n'a pas pu être lu entièrement : ces passages ont été "
                        u"remplacés par du silence.\r\n";
  for (const auto& piste : pistes) text += LigneDegats(piste) + u"\r\n";
  return text + u"Envoyer quand même ces pistes vers Quavermill ?";
}

}  // namespace qm::workflow
