/*
 * Checks that disc images given to ScopedCdImages show up as drives numbered after the real ones,
 * from the first image drive on. Each test builds its images in a temporary folder and reads them
 * back through the BASS_CD calls: track count, CDDB id, track lengths, drive info and samples. The
 * CDDB query is also checked straight from a DiscToc. A Nero image is assembled byte by byte here,
 * so that the same disc can be compared as a CUE sheet, a TOC file and an NRG file.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/audio.h"
#include "platform/audio/DiscToc.h"
#include "platform/tests/AudioFixture.h"
#include "tests/support/ImageDrive.h"
#include "tests/support/TestSupport.h"

namespace qm::audio {
namespace {

// Track start frames, each sector number plus the 150 frames before sector 0.
constexpr const char* kSampleStarts =
    "150,17038,37959,53132,72932,87670,108848,128449,146868,160875,177428";
// The CDDB query: id, track count, start frames, then the disc length in seconds (194550 / 75 =
// 2594).
constexpr const char* kSampleId =
    "920a200b 11 150 17038 37959 53132 72932 87670 108848 128449 146868 160875 177428 2594";

TEST(CddbIdTest, SampleDiscTocGivesItsQueryArguments) {
  DiscToc toc;
  for (int frames : {150, 17038, 37959, 53132, 72932, 87670, 108848, 128449, 146868, 160875,
                     177428}) {
    // Subtracting kPregapFrames turns each frame into a sector counted from sector 0; the query
    // must show the frames again, so CddbQueryArguments has to add them back.
    toc.tracks.push_back({frames - kPregapFrames, 0, true});
  }
  // 2594 * 75 = 194550 frames, the same lead-out that the image test below passes with --leadout.
  toc.leadout = 2594 * 75 - kPregapFrames;
  EXPECT_EQ(CddbQueryArguments(toc), kSampleId);
}

class CdDriveTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

TEST_F(CdDriveTest, SampleDiscImageIsIdentifiedThroughLibcdio) {
  const auto cue = test::MakeDiscImage(dir_.path(), "sample",
                                       {"--starts", kSampleStarts, "--leadout", "194550", "--silent"});
  test::ScopedCdImages images({cue});
  const DWORD drive = test::FirstImageDrive();
  EXPECT_EQ(BASS_CD_GetTracks(drive), 11);
  ASSERT_NE(BASS_CD_GetID(drive, BASS_CDID_CDDB), nullptr);
  EXPECT_STREQ(BASS_CD_GetID(drive, BASS_CDID_CDDB), kSampleId);
  // A track's length is the sectors up to the next start, times 2352 bytes; the last track runs to
  // the lead-out.
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 0), (17038u - 150u) * 2352u);
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 10), (194550u - 177428u) * 2352u);
}

TEST_F(CdDriveTest, ImagesAreListedAfterTheDrivesAndTheListEndsWithEmptyStrings) {
  const auto first = test::MakeDiscImage(dir_.path(), "first", {"--sectors", "75"});
  const auto second = test::MakeDiscImage(dir_.path(), "second", {"--sectors", "75,75"});
  test::ScopedCdImages images({first, second});
  const DWORD drive = test::FirstImageDrive();
  BASS_CD_INFO info{};
  ASSERT_TRUE(BASS_CD_GetInfo(drive, &info));
  EXPECT_STREQ(info.vendor, "Image");
  EXPECT_STREQ(info.product, "first.cue");
  EXPECT_EQ(info.path, first.string());
  ASSERT_TRUE(BASS_CD_GetInfo(drive + 1, &info));
  EXPECT_STREQ(info.product, "second.cue");
  EXPECT_EQ(BASS_CD_GetTracks(drive + 1), 2);

  // A drive past the last image fails with BASS_ERROR_DEVICE, and the strings in info are left
  // empty, not stale.
  EXPECT_FALSE(BASS_CD_GetInfo(drive + 2, &info));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
  EXPECT_STREQ(info.vendor, "");
  EXPECT_STREQ(info.product, "");
  EXPECT_STREQ(info.path, "");
  EXPECT_EQ(BASS_CD_GetTracks(drive + 2), -1);
}

TEST_F(CdDriveTest, AnUnreadableImageIsADriveWithoutDisc) {
  const auto missing = dir_ / "missing.cue";
  test::WriteFile(dir_ / "garbage.cue", "TRACK nonsense\n");
  test::ScopedCdImages images({missing, dir_ / "garbage.cue"});
  const DWORD drive = test::FirstImageDrive();
  // The missing file and the unparsable sheet both still take a drive number, but they report no
  // disc.
  for (DWORD d : {drive, drive + 1}) {
    EXPECT_EQ(BASS_CD_GetTracks(d), -1);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
    EXPECT_EQ(BASS_CD_GetID(d, BASS_CDID_CDDB), nullptr);
    EXPECT_EQ(BASS_CD_GetTrackLength(d, 0), DWORD(-1));
  }
}

TEST_F(CdDriveTest, ARewrittenImageIsReadAgain) {
  const auto cue = test::MakeDiscImage(dir_.path(), "disc", {"--sectors", "75"});
  test::ScopedCdImages images({cue});
  const DWORD drive = test::FirstImageDrive();
  EXPECT_EQ(BASS_CD_GetTracks(drive), 1);
  // The same drive sees the new track count without being reopened, so the sheet is read again on
  // each query.
  test::MakeDiscImage(dir_.path(), "disc", {"--sectors", "75,80,90"});
  EXPECT_EQ(BASS_CD_GetTracks(drive), 3);
}

// Writes the lowest `bytes` bytes of value, most significant first: 0x0700 in 2 bytes gives 07 00.
void AppendBigEndian(std::string& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// A chunk is its 4-byte id, the body's size as 32 bits big-endian, then the body.
std::string NrgChunk(const char* id, const std::string& body) {
  std::string chunk(id, 4);
  AppendBigEndian(chunk, body.size(), 4);
  return chunk + body;
}

// A Nero (version 2) disc-at-once image of audio tracks: the 150 sectors before
// the first track, the tracks' sectors from `bin`, then the chunks that describe
// them (CUEX: the index points; DAOX: where each track lies in the file) and the
// footer that locates the chunks.
std::string NrgImage(const std::string& bin, const std::vector<uint32_t>& lengths) {
  std::string cuex, daox;
  // Each CUEX entry is 8 bytes; a negative LSN such as -150 is stored in two's complement through
  // the uint32_t cast.
  const auto cue_point = [&](uint8_t track, uint8_t index, int64_t lsn) {
    cuex += std::string{'\x01', static_cast<char>(track), static_cast<char>(index), '\0'};
    AppendBigEndian(cuex, static_cast<uint32_t>(lsn), 4);
  };
  // Track numbers go in as BCD: 12 becomes 1 * 16 + 2 = 0x12.
  const auto bcd = [](uint32_t n) { return static_cast<uint8_t>(n / 10 * 16 + n % 10); };
  cue_point(0, 0, -150);
  daox = std::string(14, '\0');
  AppendBigEndian(daox, 0, 2);  // audio disc
  daox += std::string{'\x01', static_cast<char>(lengths.size())};
  uint32_t start = 0;
  for (uint32_t track = 1; track <= lengths.size(); ++track) {
    // Only track 1 has an index 0 before its index 1, at -150, so its pregap covers the file's 150
    // leading sectors.
    cue_point(bcd(track), 0, track == 1 ? -150 : start);
    cue_point(bcd(track), 1, start);
    daox += std::string(12, '\0');  // no ISRC
    AppendBigEndian(daox, test::kSectorBytes, 2);
    AppendBigEndian(daox, 0x0700, 2);  // audio
    AppendBigEndian(daox, 1, 2);
    // The file holds 150 silent sectors first: track 2 of {300, 451} begins at (300 + 150) * 2352
    // = 1058400 bytes.
    const uint64_t file_start = uint64_t{start + 150} * test::kSectorBytes;
    const uint64_t end = file_start + uint64_t{lengths[track - 1]} * test::kSectorBytes;
    AppendBigEndian(daox, track == 1 ? 0 : file_start, 8);
    AppendBigEndian(daox, file_start, 8);
    AppendBigEndian(daox, end, 8);
    start += lengths[track - 1];
  }
  // The lead-out point sits at the total sector count, 751 for {300, 451}.
  cue_point(0xAA, 1, start);
  std::string daox_sized;
  // The size written at the head of the DAOX body includes its own four bytes.
  AppendBigEndian(daox_sized, daox.size() + 4, 4);
  const std::string data = std::string(150 * test::kSectorBytes, '\0') + bin;
  std::string sessions, media;
  AppendBigEndian(sessions, lengths.size(), 4);
  AppendBigEndian(media, 1, 4);
  std::string image = data + NrgChunk("CUEX", cuex) + NrgChunk("DAOX", daox_sized + daox) +
                      NrgChunk("SINF", sessions) + NrgChunk("MTYP", media) + NrgChunk("END!", "");
  // The footer holds the offset of the first chunk; it equals data.size() because the chunks
  // follow the sectors directly.
  image += "NER5";
  AppendBigEndian(image, data.size(), 8);
  return image;
}

class ImageFormatTest : public AudioFixture {
 protected:
  std::string TrackSamples(DWORD drive, DWORD track) {
    const HSTREAM stream = BASS_CD_StreamCreate(drive, track, BASS_STREAM_DECODE);
    EXPECT_NE(stream, 0u);
    const std::string samples = ReadToEnd(stream);
    // Each stream is freed once read, so every track of every format can be read in turn.
    BASS_StreamFree(stream);
    return samples;
  }
};

// The same disc as a CUE sheet, a cdrdao TOC file and a Nero image: each is a
// drive with the same tracks, the same disc id and the same samples. The TOC names
// its data file relative to itself, as cdrdao writes it, and the test runs in
// another folder; SWAP says that the raw file holds little-endian samples.
TEST_F(ImageFormatTest, TocAndNrgImagesAreDrivesLikeTheCueSheet) {
  const auto cue = test::MakeDiscImage(dir_.path(), "disc", {"--sectors", "300,451"});
  // FILE lines give a start and a length in MM:SS:FF at 75 frames per second: 00:04:00 is 300
  // sectors and 00:06:01 is 451.
  test::WriteFile(dir_ / "disc.toc",
                  "CD_DA\n"
                  "TRACK AUDIO\nFILE \"disc.bin\" SWAP 0 00:04:00\n"
                  "TRACK AUDIO\nFILE \"disc.bin\" SWAP 00:04:00 00:06:01\n");
  test::WriteFile(dir_ / "disc.nrg", NrgImage(test::ReadFile(dir_ / "disc.bin"), {300, 451}));
  test::ScopedCdImages images({cue, dir_ / "disc.toc", dir_ / "disc.nrg"});
  const DWORD drive = test::FirstImageDrive();
  ASSERT_EQ(BASS_CD_GetTracks(drive), 2);
  // The CUE drive's id is the reference that the TOC and NRG drives must match.
  const std::string id = BASS_CD_GetID(drive, BASS_CDID_CDDB);
  const std::string bin = test::ReadFile(dir_ / "disc.bin");
  // The expected samples are the bin split at track 2's start, 300 sectors in.
  const std::string tracks[] = {bin.substr(0, 300 * test::kSectorBytes), bin.substr(300 * test::kSectorBytes)};
  for (const DWORD other : {drive + 1, drive + 2}) {
    BASS_CD_INFO info{};
    ASSERT_TRUE(BASS_CD_GetInfo(other, &info));
    ASSERT_EQ(BASS_CD_GetTracks(other), 2) << info.product;
    ASSERT_NE(BASS_CD_GetID(other, BASS_CDID_CDDB), nullptr) << info.product;
    EXPECT_EQ(BASS_CD_GetID(other, BASS_CDID_CDDB), id) << info.product;
    for (DWORD track = 0; track < 2; ++track) {
      EXPECT_EQ(BASS_CD_GetTrackLength(other, track), tracks[track].size()) << info.product;
      EXPECT_TRUE(TrackSamples(other, track) == tracks[track]) << info.product << " track " << track;
    }
  }
}

}  // namespace
}  // namespace qm::audio
