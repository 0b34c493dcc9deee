// The physical-drive functions of the audio layer on the drive seam, which presents disc
// images as drives through libcdio's device functions: the drive list, the tray commands,
// and a disc changed in a drive.
#include <gtest/gtest.h>

#include "platform/CdTray.h"
#include "platform/audio.h"
#include "tests/support/SeamDisc.h"

namespace qm::audio {
namespace {

// Each test gets BASS freshly set up on the default output device at 44100 Hz and freed
// afterwards. It also gets a temporary folder for the disc images and an environment in which the
// seam and image lists are set.
class DriveSeamTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)); }
  void TearDown() override { BASS_Free(); }

  // Members are destroyed in reverse order. So environment_ goes before dir_, and the variables
  // stop naming the images before their folder is removed.
  test::TempDir dir_;
  test::ScopedEnvironment environment_;
};

TEST_F(DriveSeamTest, DrivesAreListedBeforeImagesWithTheirInquiryAndDevicePath) {
  const auto first = test::MakeSeamDiscImage(dir_.path(), "first", {"--sectors", "100,100"});
  const auto second = test::MakeSeamDiscImage(dir_.path(), "second", {"--sectors", "150"});
  const auto image = test::MakeDiscImage(dir_.path(), "image", {"--sectors", "75"});
  // The seam variable takes image paths separated by semicolons, one drive each, in order. Here
  // that makes drives 0 and 1, with the image listed after them as drive 2.
  environment_.Set("QM_DRIVE_SEAM", first.string() + ";" + second.string());
  environment_.Set("QM_CD_IMAGES", image.string());  // a list different from before: listed anew

  const std::vector<std::vector<std::string>> expected = {
      {"QMSEAM", "Drive 0", test::SeamDevice(0), "drive"},
      {"QMSEAM", "Drive 1", test::SeamDevice(1), "drive"},
      {"Image", "image.cue", image.string(), "image"},
  };
  for (DWORD drive = 0; drive < expected.size(); ++drive) {
    BASS_CD_INFO info{};
    ASSERT_TRUE(BASS_CD_GetInfo(drive, &info)) << drive;
    EXPECT_EQ((std::vector<std::string>{info.vendor, info.product, info.path,
                                        info.image ? "image" : "drive"}),
              expected[drive]);
  }
  // Index 3 is one past the three entries, so the lookup fails with BASS_ERROR_DEVICE.
  BASS_CD_INFO past{};
  EXPECT_FALSE(BASS_CD_GetInfo(3, &past));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
  // The first seam image has two tracks of 100 sectors and the second one track of 150. So track 0
  // of drive 1 is 150 × kSectorBytes long.
  EXPECT_EQ(BASS_CD_GetTracks(0), 2);
  EXPECT_EQ(BASS_CD_GetTracks(1), 1);
  EXPECT_EQ(BASS_CD_GetTrackLength(1, 0), 150u * test::kSectorBytes);
}

TEST_F(DriveSeamTest, AnOpenTrayHoldsNoDiscUntilItIsClosedAndImagesHaveNoTray) {
  test::SeamDisc disc(dir_.path(), {"--sectors", "100,100,50"});
  ASSERT_EQ(BASS_CD_GetTracks(disc.drive()), 3);

  // The tray is addressed by the seam's device path, while the BASS calls take the drive index.
  // With the tray open, the drive reports BASS_ERROR_NOCD and no stream can be created.
  EXPECT_TRUE(platform::OpenCdTray(test::SeamDevice(0)));
  EXPECT_EQ(BASS_CD_GetTracks(disc.drive()), -1);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  EXPECT_EQ(BASS_CD_StreamCreate(disc.drive(), 0, BASS_STREAM_DECODE), 0u);

  EXPECT_TRUE(platform::CloseCdTray(test::SeamDevice(0)));
  EXPECT_EQ(BASS_CD_GetTracks(disc.drive()), 3);
  EXPECT_NE(BASS_CD_StreamCreate(disc.drive(), 0, BASS_STREAM_DECODE), 0u);

  // A cue path names an image rather than a drive, so both tray commands return false.
  EXPECT_FALSE(platform::OpenCdTray(disc.cue().string()));
  EXPECT_FALSE(platform::CloseCdTray(disc.cue().string()));
}

TEST_F(DriveSeamTest, AnotherDiscInTheDriveIsReadWithItsOwnTableOfContents) {
  test::SeamDisc disc(dir_.path(), {"--sectors", "100,100,50"});
  ASSERT_EQ(BASS_CD_GetTracks(disc.drive()), 3);
  const auto other = test::MakeSeamDiscImage(dir_.path(), "other", {"--sectors", "80,90"});
  // Declared after disc, so it is destroyed before it.
  test::ScopedEnvironment swap;  // gives the first disc back before it goes
  swap.Set("QM_DRIVE_SEAM", other.string());
  // The same drive index now reads the other image: two tracks, the second of 90 sectors.
  EXPECT_EQ(BASS_CD_GetTracks(disc.drive()), 2);
  EXPECT_EQ(BASS_CD_GetTrackLength(disc.drive(), 1), 90u * test::kSectorBytes);
}

}  // namespace
}  // namespace qm::audio
