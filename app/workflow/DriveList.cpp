#include "app/workflow/DriveList.h"

#include "common/TextCodec.h"
#include "common/TextRules.h"
#include "platform/audio.h"

namespace qm::workflow {

std::vector<Lecteur> lister_lecteurs_cd() {
  std::vector<Lecteur> drives;
  for (DWORD i = 0; i < kMaxDrives; ++i) {
    BASS_CD_INFO info{};
    if (!BASS_CD_GetInfo(i, &info)) break;
    const std::string vendor = info.vendor != nullptr ? info.vendor : "";
    const std::string product = info.product != nullptr ? info.product : "";
    const std::u16string description = Trim(text::DecodeWindows1252(vendor + " " + product));
    if (description.empty()) break;
    Lecteur drive;
    drive.lettre = info.path != nullptr ? info.path : "";
    drive.libelle = text::DecodeUtf8(drive.lettre) + u": " + description;
    drives.push_back(std::move(drive));
  }
  return drives;
}

}  // namespace qm::workflow
