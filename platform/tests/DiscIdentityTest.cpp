// The MusicBrainz disc id against Debian's libdiscid (python3-libdiscid), and the
// CD-Text of a disc image's CUE sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/DiscToc.h"
#include "tests/support/ImageDrive.h"
#include "tests/support/TestSupport.h"

namespace qm::audio {
namespace {

// A disc as its tracks' start frames (LBA + 150) and its lead-out frame.
struct TocCase {
  const char* name;
  std::vector<int32_t> starts;
  int32_t leadout;
  bool data_last = false;
};

const std::vector<TocCase>& TocCases() {
  static const std::vector<TocCase> cases = {
      {"sample disc",
       {150, 17038, 37959, 53132, 72932, 87670, 108848, 128449, 146868, 160875, 177428},
       194550},
      {"one track", {150}, 22650},
      {"twenty short tracks",
       {150,   1650,  3150,  4650,  6150,  7650,  9150,  10650, 12150, 13650,
        15150, 16650, 18150, 19650, 21150, 22650, 24150, 25650, 27150, 28650},
       30150},
      {"enhanced CD, data track last", {150, 15000, 31000, 60000}, 95000, true},
  };
  return cases;
}

DiscToc TocOf(const TocCase& disc) {
  DiscToc toc;
  for (size_t i = 0; i < disc.starts.size(); ++i) {
    const bool data = disc.data_last && i + 1 == disc.starts.size();
    toc.tracks.push_back({disc.starts[i] - kPregapFrames, 0, !data});
  }
  toc.leadout = disc.leadout - kPregapFrames;
  return toc;
}

// libdiscid's id for the disc, given the audio tracks and the lead-out as MusicBrainz
// counts them: an ending data track is left out, its start less 11400 is the lead-out.
std::string LibdiscidId(const TocCase& disc) {
  std::vector<int32_t> audio = disc.starts;
  int32_t leadout = disc.leadout;
  if (disc.data_last) {
    leadout = audio.back() - 11400;
    audio.pop_back();
  }
  std::string offsets;
  for (const int32_t start : audio) offsets += std::to_string(start) + ",";
  const std::string script = "import libdiscid\nprint(libdiscid.put(1, " +
                             std::to_string(audio.size()) + ", " + std::to_string(leadout) +
                             ", [" + offsets + "]).id)\n";
  const test::ProcessResult run = test::RunProcess({"/usr/bin/python3", "-c", script});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out.substr(0, run.out.find('\n'));
}

std::string Joined(const std::vector<int32_t>& values) {
  std::string text;
  for (const int32_t v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
  return text;
}

TEST(MusicBrainzDiscIdTest, MatchesLibdiscidFromTheTocAndThroughADiscImage) {
  test::TempDir dir;
  for (const TocCase& disc : TocCases()) {
    SCOPED_TRACE(disc.name);
    const std::string expected = LibdiscidId(disc);
    ASSERT_EQ(expected.size(), 28u);
    EXPECT_EQ(MusicBrainzDiscId(TocOf(disc)), expected);

    std::vector<std::string> options = {"--starts", Joined(disc.starts), "--leadout",
                                        std::to_string(disc.leadout), "--silent"};
    if (disc.data_last) options.insert(options.end(), {"--data", std::to_string(disc.starts.size())});
    std::filesystem::create_directories(dir.path() / disc.name);
    const test::InsertedDisc image(dir.path() / disc.name, options);
    const char* id = BASS_CD_GetID(image.drive(), BASS_CDID_MUSICBRAINZ);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(std::string(id), expected);
  }
}

TEST(MusicBrainzDiscIdTest, ADiscWithoutTracksHasNoId) { EXPECT_EQ(MusicBrainzDiscId({}), ""); }

// The NUL-separated strings of BASS_CDID_TEXT.
std::vector<std::string> CdTextStrings(const char* text) {
  std::vector<std::string> strings;
  for (; text != nullptr && *text != '\0'; text += strings.back().size() + 1) strings.emplace_back(text);
  return strings;
}

TEST(CdTextTest, CueTitleAndPerformerLinesAreTheDiscsCdText) {
  test::TempDir dir;
  const test::InsertedDisc disc(dir.path(), {"--sectors", "75,75", "--silent"});
  std::string cue = test::ReadFile(disc.cue());
  cue = "PERFORMER \"Les Violons d'Été\"\nTITLE \"Sérénades\"\n" + cue;
  cue.insert(cue.find('\n', cue.find("  TRACK 01")) + 1, "    TITLE \"Aube\"\n");
  test::WriteFile(disc.cue(), cue);

  EXPECT_EQ(CdTextStrings(BASS_CD_GetID(disc.drive(), BASS_CDID_TEXT)),
            (std::vector<std::string>{"TITLE0=Sérénades", "PERFORMER0=Les Violons d'Été",
                                      "TITLE1=Aube"}));
}

TEST(CdTextTest, ADiscWithoutCdTextHasNone) {
  test::TempDir dir;
  const test::InsertedDisc disc(dir.path(), {"--sectors", "75", "--silent"});
  EXPECT_EQ(BASS_CD_GetID(disc.drive(), BASS_CDID_TEXT), nullptr);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
}

}  // namespace
}  // namespace qm::audio
