// The drive combo box's captions, from the audio layer's drives: a physical drive (the
// drive seam's, read as a device) by its path, vendor and model; an image by its file
// name, with as many of its folders as it takes to tell it from the other images.
#include <gtest/gtest.h>

#include "app/workflow/DriveList.h"
#include "tests/support/SeamDisc.h"
#include "tests/support/TestSupport.h"

namespace qm::workflow {
namespace {

std::vector<std::u16string> Captions(const std::vector<Lecteur>& drives) {
  std::vector<std::u16string> captions;
  for (const Lecteur& drive : drives) captions.push_back(drive.libelle);
  return captions;
}

TEST(DriveList, APhysicalDriveShowsItsPathVendorAndModelAndAnImageItsFileName) {
  test::TempDir dir;
  const test::SeamDisc disc(dir.path(), {"--sectors", "150"});
  const auto image = test::MakeDiscImage(dir.path(), "concert", {"--sectors", "150"});
  const test::ScopedCdImages images({image});
  const std::vector<Lecteur> drives = lister_lecteurs_cd();
  ASSERT_EQ(drives.size(), 2u);
  const std::string device = test::SeamDevice(0);
  EXPECT_EQ(drives[0].libelle, std::u16string(device.begin(), device.end()) + u": QMSEAM Drive 0");
  EXPECT_FALSE(drives[0].image);
  EXPECT_EQ(drives[0].lettre, device);
  EXPECT_EQ(drives[1].libelle, u"Image concert.cue");
  EXPECT_TRUE(drives[1].image);
  EXPECT_EQ(drives[1].lettre, image.string());  // what the rip and the eject read
  // The title follows an image's name once known; a physical drive's disc may change.
  EXPECT_EQ(LibelleAvecTitre(drives[1], u"Les Quatre Saisons"),
            u"Image concert.cue — Les Quatre Saisons");
  EXPECT_EQ(LibelleAvecTitre(drives[1], u""), u"Image concert.cue");
  EXPECT_EQ(LibelleAvecTitre(drives[0], u"Les Quatre Saisons"), drives[0].libelle);
}

TEST(DriveList, ImagesAreToldApartByAsFewOfTheirFoldersAsItTakes) {
  struct Case {
    std::vector<std::filesystem::path> images;
    std::vector<std::u16string> captions;
  };
  const std::vector<Case> cases = {
      {{"/srv/a/disc.cue", "/srv/a/autre.toc"}, {u"Image disc.cue", u"Image autre.toc"}},
      {{"/srv/a/disc.cue", "/srv/b/disc.cue", "/srv/b/autre.cue"},
       {u"Image a/disc.cue", u"Image b/disc.cue", u"Image autre.cue"}},
      {{"/x/cd/disc.cue", "/y/cd/disc.cue"}, {u"Image x/cd/disc.cue", u"Image y/cd/disc.cue"}},
      {{"disc.cue", "/srv/disc.cue"}, {u"Image disc.cue", u"Image srv/disc.cue"}},
      {{"/srv/a/disc.cue", "/srv/a/disc.cue"}, {u"Image /srv/a/disc.cue", u"Image /srv/a/disc.cue"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.images.front().string() + " ... " + c.images.back().string());
    const test::ScopedCdImages images(c.images);
    EXPECT_EQ(Captions(lister_lecteurs_cd()), c.captions);
  }
}

}  // namespace
}  // namespace qm::workflow
