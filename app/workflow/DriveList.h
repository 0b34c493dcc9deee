// The CD drives offered in the drive combo box: drive numbers 0, 1, … up to the
// first one without a description, at most 16. Each drive's path (a device such as
// /dev/sr0, or a disc image) stands where a drive letter stood.
#pragma once

#include <string>
#include <vector>

namespace qm::workflow {

inline constexpr int kMaxDrives = 16;

struct Lecteur {
  std::string lettre;        // the device or image path
  std::u16string libelle;    // the combo caption: path, ": ", vendor and product
};

std::vector<Lecteur> lister_lecteurs_cd();

inline constexpr char16_t kNoDriveMessage[] = u"Il n'y a pas de lecteur CD ou DVD!";

}  // namespace qm::workflow
