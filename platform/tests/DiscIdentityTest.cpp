// The MusicBrainz disc id against Debian's libdiscid (python3-libdiscid), and the
// CD-Text of a disc image's CUE sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/DiscToc.h"
#include "tests/support/ImageDrive.h"
#include "tests/support/TestSupport.h"

namespace qm::audio {
namespace {

// A disc as its tracks' start frames (LBA + 150), its lead-out frame and the numbers
// of its data tracks.
struct TocCase {
  const char* name;
  std::vector<int32_t> starts;
  int32_t leadout;
  std::vector<int> data = {};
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
      {"enhanced CD, data track last", {150, 15000, 31000, 60000}, 95000, {4}},
      {"two data tracks last", {150, 22650, 56400, 60000}, 70000, {3, 4}},
      {"data track first", {150, 15000, 31000, 60000}, 95000, {1}},
      {"data tracks first and last", {150, 15000, 31000, 60000, 75000}, 95000, {1, 4, 5}},
      {"data track among the audio", {150, 15000, 31000, 60000}, 95000, {2}},
  };
  return cases;
}

bool IsData(const TocCase& disc, size_t index) {
  return std::find(disc.data.begin(), disc.data.end(), static_cast<int>(index) + 1) != disc.data.end();
}

DiscToc TocOf(const TocCase& disc) {
  DiscToc toc;
  for (size_t i = 0; i < disc.starts.size(); ++i) {
    toc.tracks.push_back({disc.starts[i] - kPregapFrames, 0, !IsData(disc, i)});
  }
  toc.leadout = disc.leadout - kPregapFrames;
  return toc;
}

// libdiscid's id for the disc, given the tracks and the lead-out as MusicBrainz
// counts them: every track up to the last audio track; when data tracks follow it,
// the start of the first of them less 11400 is the lead-out.
std::string LibdiscidId(const TocCase& disc) {
  size_t counted = disc.starts.size();
  while (counted > 0 && IsData(disc, counted - 1)) --counted;
  const int32_t leadout = counted < disc.starts.size() ? disc.starts[counted] - 11400 : disc.leadout;
  std::string offsets;
  for (size_t i = 0; i < counted; ++i) offsets += std::to_string(disc.starts[i]) + ",";
  const std::string script = "import libdiscid\nprint(libdiscid.put(1, " + std::to_string(counted) +
                             ", " + std::to_string(leadout) + ", [" + offsets + "]).id)\n";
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
    if (!disc.data.empty()) {
      std::vector<int32_t> numbers(disc.data.begin(), disc.data.end());
      options.insert(options.end(), {"--data", Joined(numbers)});
    }
    std::filesystem::create_directories(dir.path() / disc.name);
    const test::InsertedDisc image(dir.path() / disc.name, options);
    const char* id = BASS_CD_GetID(image.drive(), BASS_CDID_MUSICBRAINZ);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(std::string(id), expected);
  }
}

// The disc whose id libdiscid gives as ptx5hJ7jYd.1rMlPtPE96zGo8.c-: the lead-out is
// taken before the first of its two data tracks, not the last.
TEST(MusicBrainzDiscIdTest, TwoDataTracksAfterTheAudioGiveLibdiscidsId) {
  EXPECT_EQ(MusicBrainzDiscId(TocOf(TocCases()[4])), "ptx5hJ7jYd.1rMlPtPE96zGo8.c-");
}

// A data track that starts less than 11400 frames after the last audio track would
// put the lead-out before that track: the track is then left out, its start being
// the lead-out (libdiscid's reading of such a disc; its put refuses the layout).
TEST(MusicBrainzDiscIdTest, ALastTrackBeyondTheLeadOutIsLeftOut) {
  const TocCase disc{"data track close after the audio", {150, 15000, 20000}, 30000, {3}};
  const TocCase counted{"what is counted", {150}, 15000};
  EXPECT_EQ(MusicBrainzDiscId(TocOf(disc)), LibdiscidId(counted));
}

TEST(MusicBrainzDiscIdTest, ADiscWithoutAudioTracksHasNoId) {
  EXPECT_EQ(MusicBrainzDiscId({}), "");
  EXPECT_EQ(MusicBrainzDiscId(TocOf({"data only", {150, 15000}, 30000, {1, 2}})), "");
}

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

// Discs written as CUE sheets, as operators' images are: the CDDB and MusicBrainz
// identifiers the audio layer gives against libdiscid's for the disc's table of
// contents (its start frames, counting the 150 frames before sector 0).
struct SheetDisc {
  const char* name;
  std::string cue;
  size_t bin_sectors;
  std::vector<int32_t> frames;  // every track's start frame, as on the disc
  int32_t leadout;
  int data_track = 0;           // its number, 0 for none
};

std::string LibdiscidIds(int first, const std::vector<int32_t>& frames, int32_t leadout) {
  std::string offsets;
  for (const int32_t start : frames) offsets += std::to_string(start) + ",";
  const std::string script = "import libdiscid\nd = libdiscid.put(" + std::to_string(first) + ", " +
                             std::to_string(first + static_cast<int>(frames.size()) - 1) + ", " +
                             std::to_string(leadout) + ", [" + offsets + "])\nprint(d.freedb_id, d.id)\n";
  const test::ProcessResult run = test::RunProcess({"/usr/bin/python3", "-c", script});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out.substr(0, run.out.find('\n'));
}

TEST(SheetDiscIdTest, IdentifiersOfSheetLayoutsMatchLibdiscid) {
  const std::vector<SheetDisc> discs = {
      {"hidden track before track 1",
       "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\nINDEX 01 00:30:00\n"
       "TRACK 02 AUDIO\nINDEX 01 01:00:00\n",
       7500, {2400, 4650}, 7650},
      {"silence before track 1 (PREGAP)",
       "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nPREGAP 00:02:00\nINDEX 01 00:00:00\n"
       "TRACK 02 AUDIO\nINDEX 01 00:10:00\n",
       1500, {300, 1050}, 1800},
      {"data track last", "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
       "TRACK 02 AUDIO\nINDEX 01 01:00:00\nTRACK 03 MODE1/2352\nINDEX 01 05:00:00\n",
       27000, {150, 4650, 22650}, 27150, 3},
      {"data track first", "FILE \"disc.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"
       "TRACK 02 AUDIO\nINDEX 00 01:00:00\nINDEX 01 01:02:00\nTRACK 03 AUDIO\nINDEX 01 02:00:00\n",
       12000, {150, 4800, 9150}, 12150, 1},
  };
  test::TempDir dir;
  for (const SheetDisc& disc : discs) {
    SCOPED_TRACE(disc.name);
    test::WriteFile(dir / "disc.bin", "");
    std::filesystem::resize_file(dir / "disc.bin", disc.bin_sectors * 2352);  // zeros, sparse
    test::WriteFile(dir / "disc.cue", disc.cue);
    const test::ScopedCdImages images({dir / "disc.cue"});
    const DWORD drive = test::FirstImageDrive();
    const char* cddb = BASS_CD_GetID(drive, BASS_CDID_CDDB);
    ASSERT_NE(cddb, nullptr);
    std::string frames;
    for (const int32_t f : disc.frames) frames += ' ' + std::to_string(f);
    EXPECT_EQ(std::string(cddb).substr(9), std::to_string(disc.frames.size()) + frames + ' ' +
                                               std::to_string(disc.leadout / 75));
    const std::string whole = LibdiscidIds(1, disc.frames, disc.leadout);
    EXPECT_EQ(std::string(cddb).substr(0, 8), whole.substr(0, 8));
    // MusicBrainz leaves a last data track out, the lead-out then 11400 frames before it.
    const bool data_last = disc.data_track == static_cast<int>(disc.frames.size());
    const std::vector<int32_t> audio(disc.frames.begin(), disc.frames.end() - (data_last ? 1 : 0));
    const std::string musicbrainz = LibdiscidIds(1, audio, data_last ? disc.frames.back() - 11400 : disc.leadout);
    EXPECT_EQ(BASS_CD_GetID(drive, BASS_CDID_MUSICBRAINZ), musicbrainz.substr(9));
  }
}

// The CD-Text of TOC files: the language the map names first, octal escapes, and
// text in Latin-1 as cdrdao writes it read as such.
TEST(CdTextTest, TocCdTextBlocksAreTheDiscsCdText) {
  test::TempDir dir;
  test::WriteFile(dir / "disc.raw", std::string(300 * 2352, '\0'));
  test::WriteFile(dir / "disc.toc",
                  "CD_DA\nCD_TEXT {\n  LANGUAGE_MAP { 0 : 8 1 : EN }\n"
                  "  LANGUAGE 1 { TITLE \"Seasons\" PERFORMER \"Violins\" }\n"
                  "  LANGUAGE 0 { TITLE \"Saisons \\\"4\\\"\" PERFORMER \"Violons d'\\311t\\351\" SONGWRITER \"Vivaldi\"\n"
                  "    GENRE { 0, 0, 67, 108}  DISC_ID \"XY12345\" }\n}\n"
                  "TRACK AUDIO\nCD_TEXT { LANGUAGE 1 { TITLE \"Spring\" } LANGUAGE 0 { TITLE \"Printemps\" } }\n"
                  "FILE \"disc.raw\" 0 00:02:00\n"
                  "TRACK AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE \"Été\" } }\nFILE \"disc.raw\" 00:02:00\n");
  const test::ScopedCdImages images({dir / "disc.toc"});
  EXPECT_EQ(CdTextStrings(BASS_CD_GetID(test::FirstImageDrive(), BASS_CDID_TEXT)),
            (std::vector<std::string>{"TITLE0=Saisons \"4\"", "PERFORMER0=Violons d'Été",
                                      "SONGWRITER0=Vivaldi", "TITLE1=Printemps", "TITLE2=Été"}));
}

TEST(CdTextTest, CueTextInWindows1252IsReadAsSuch) {
  test::TempDir dir;
  const test::InsertedDisc disc(dir.path(), {"--sectors", "75", "--silent"});
  test::WriteFile(disc.cue(), "TITLE \"S\xe9r\xe9nades\"\nSONGWRITER Jean Dupont\n" + test::ReadFile(disc.cue()));
  EXPECT_EQ(CdTextStrings(BASS_CD_GetID(disc.drive(), BASS_CDID_TEXT)),
            (std::vector<std::string>{"TITLE0=Sérénades", "SONGWRITER0=Jean Dupont"}));
}

}  // namespace
}  // namespace qm::audio
