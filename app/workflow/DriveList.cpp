#include "app/workflow/DriveList.h"

#include <filesystem>

#include "common/TextCodec.h"
#include "common/TextRules.h"
#include "platform/audio.h"

namespace qm::workflow {
namespace {

// The last `count` components of `path` (all of them when it has fewer).
std::filesystem::path DernieresParties(const std::filesystem::path& path, size_t count) {
  std::vector<std::filesystem::path> parts(path.begin(), path.end());
  while (!parts.empty() && parts.back().empty()) parts.pop_back();  // a trailing "/"
  const size_t first = parts.size() > count ? parts.size() - count : 0;
  std::filesystem::path tail;
  for (size_t i = first; i < parts.size(); ++i) tail /= parts[i];
  return tail;
}

size_t Composants(const std::filesystem::path& path) {
  return static_cast<size_t>(std::distance(path.begin(), path.end()));
}

// Each image's shortest end of path that no other image listed ends with: its file
// name, or its last folders and its file name when another image has the same name.
std::filesystem::path NomDistinct(const std::vector<Lecteur>& drives, size_t index) {
  const std::filesystem::path path(drives[index].lettre);
  size_t count = 1;
  const auto shared = [&] {
    for (size_t j = 0; j < drives.size(); ++j) {
      if (j == index || !drives[j].image) continue;
      if (DernieresParties(drives[j].lettre, count) == DernieresParties(path, count)) return true;
    }
    return false;
  };
  while (count < Composants(path) && shared()) ++count;
  return DernieresParties(path, count);
}

}  // namespace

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
    drive.image = info.image != 0;
    drive.libelle = text::DecodeUtf8(drive.lettre) + u": " + description;
    drives.push_back(std::move(drive));
  }
  for (size_t i = 0; i < drives.size(); ++i) {
    if (drives[i].image) drives[i].libelle = u"Image " + text::DecodeUtf8(NomDistinct(drives, i).string());
  }
  return drives;
}

std::u16string LibelleAvecTitre(const Lecteur& drive, const std::u16string& titre) {
  if (!drive.image || titre.empty()) return drive.libelle;
  return drive.libelle + u" — " + titre;
}

}  // namespace qm::workflow
