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
  // The combo caption: for a physical drive its path, ": ", vendor and model; for an
  // image "Image " and its file name, with as many of its folders as it takes to tell
  // it from the other images listed.
  std::u16string libelle;
  bool image = false;        // a disc image, not a physical drive
};

std::vector<Lecteur> lister_lecteurs_cd();

// The caption of a drive once the scan knows the title of its disc: an image's
// caption followed by the title (an image's disc never changes). A physical drive's
// caption stays as it is, its disc may be changed at any moment.
std::u16string LibelleAvecTitre(const Lecteur& drive, const std::u16string& titre);

inline constexpr char16_t kNoDriveMessage[] = u"Il n'y a pas de lecteur CD ou DVD!";

}  // namespace qm::workflow
