// CUE sheets and cdrdao TOC files written here, read by the audio layer's sheet reader
// and by cdrdao (Debian's cdrdao, the reference reader of TOC files): the same tracks,
// pregaps, indexes, flags and lead-out as `cdrdao show-toc` prints, and the same
// samples as `cdrdao show-data` prints. Where cdrdao departs from the CUE format
// (it reads BINARY audio as big-endian, drops what precedes track 1's index 1, reads
// INDEX 02 as relative and refuses an INDEX 00 in the file before), the expectation
// is written out instead.
#include <cdio/cdio.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ReadDamage.h"
#include "platform/audio.h"
#include "platform/audio/image/ImageSource.h"
#include "platform/audio/image/SheetImage.h"
#include "platform/audio/image/SheetText.h"
#include "platform/tests/AudioFixture.h"
#include "tests/support/ImageDrive.h"
#include "tests/support/TestSupport.h"

namespace qm::audio {
namespace {

// Bytes of audio in one CD sector: 588 frames of 16-bit stereo.
constexpr size_t kSector = 2352;

// Bytes that differ from sample to sample and from file to file, so that a
// misplaced or byte-swapped range shows.
std::string Noise(size_t bytes, uint32_t seed) {
  std::string out(bytes, '\0');
  // The seed is spread by an odd multiplier so that neighbouring seeds give unrelated sequences.
  // Only the top byte of each linear congruential step is kept, since its low bits repeat with
  // short periods.
  uint32_t state = seed * 2654435761u + 1;
  for (char& c : out) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  return out;
}

// Appends the low `bytes` bytes of value, least significant first. For example, Put(out, 0x1234,
// 2) appends 0x34 then 0x12.
void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// Writes the 44-byte canonical PCM header: a RIFF size of 36 plus the data, a 16-byte fmt chunk of
// format 1, and a byte rate of rate × channels × 2 (176400 for stereo at 44100). A block size of 4
// for stereo and 16 bits per sample follow. The data chunk then comes last.
std::string WavFile(const std::string& pcm, uint16_t channels = 2, uint32_t rate = 44100) {
  std::string out = "RIFF";
  Put(out, static_cast<uint32_t>(36 + pcm.size()), 4);
  out += "WAVEfmt ";
  Put(out, 16, 4);
  Put(out, 1, 2);
  Put(out, channels, 2);
  Put(out, rate, 4);
  Put(out, rate * channels * 2, 4);
  Put(out, channels * 2u, 2);
  Put(out, 16, 2);
  out += "data";
  Put(out, static_cast<uint32_t>(pcm.size()), 4);
  return out + pcm;
}

// Exchanges the bytes of each 16-bit sample, turning little-endian samples into big-endian and
// back. A trailing odd byte stays in place.
std::string Swapped(std::string bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

// What `cdrdao show-toc` says of a sheet.
struct CdrdaoTrack {
  std::string mode;
  // -1 until a START line is seen.
  int start = -1;
  int pregap = 0;
  std::vector<int> indexes;
  bool copy = false, pre_emphasis = false, four_channel = false;
  std::string isrc;
};
struct CdrdaoToc {
  std::vector<CdrdaoTrack> tracks;
  int leadout = -1;
  std::string catalog;
};

// The sector count in "00:02:00(   150)".
int Sectors(const std::string& line) {
  const size_t open = line.find('(');
  // The number after the parenthesis is read by std::stoi, which skips the padding spaces:
  // "00:02:00(   150)" gives 150. A line with no parenthesis gives -1.
  return open == std::string::npos ? -1 : std::stoi(line.substr(open + 1));
}

// cdrdao run in the sheet's folder: it looks a TOC file's data files up from its
// working folder.
test::ProcessResult Cdrdao(const std::string& command, const std::filesystem::path& sheet) {
  // The folder and file name are passed as the positional parameters $1 and $2, with "sh" as $0,
  // rather than pasted into the script. Only the cdrdao command words are pasted.
  return test::RunProcess({"/bin/sh", "-c", "cd \"$1\" && exec cdrdao " + command + " \"$2\"", "sh",
                           sheet.parent_path().string(), sheet.filename().string()});
}

CdrdaoToc ShowToc(const std::filesystem::path& sheet) {
  const test::ProcessResult run = Cdrdao("show-toc", sheet);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  CdrdaoToc toc;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    // The first word of each line decides what it describes. The later branches fill the last
    // track seen.
    words >> first;
    if (first == "TRACK") {
      toc.tracks.emplace_back();
      std::string number, mode_word;
      // The line reads as "TRACK", a number, a word and the mode. The mode ends with a colon that
      // is dropped below.
      words >> number >> mode_word >> toc.tracks.back().mode;
      toc.tracks.back().mode.pop_back();  // the ":"
    } else if (first == "CATALOG") {
      toc.catalog = line.substr(line.find(':') + 2);
    } else if (toc.tracks.empty()) {
      // Lines before the first track, other than TRACK and CATALOG, are skipped. This also keeps
      // tracks.back() away from an empty vector.
      continue;
    } else if (first == "PREGAP") {
      toc.tracks.back().pregap = Sectors(line);
    } else if (first == "START") {
      toc.tracks.back().start = Sectors(line);
    } else if (first == "INDEX") {
      toc.tracks.back().indexes.push_back(Sectors(line));
    } else if (first == "END" || first == "END*") {
      // The last END line read sets the lead-out.
      toc.leadout = Sectors(line);
    } else if (first == "ISRC") {
      std::string part;
      while (words >> part) toc.tracks.back().isrc += part;
    } else if (line.find("COPY PERMITTED") != std::string::npos) {
      // Copying counts as permitted unless the line says NOT, and pre-emphasis as present unless
      // the line says "NO ".
      toc.tracks.back().copy = line.find("NOT") == std::string::npos;
    } else if (line.find("PRE-EMPHASIS") != std::string::npos) {
      toc.tracks.back().pre_emphasis = line.find("NO ") == std::string::npos;
    } else if (first == "FOUR") {
      toc.tracks.back().four_channel = true;
    }
  }
  return toc;
}

// Every sample of the disc as `cdrdao show-data` prints it, as little-endian bytes.
std::string ShowData(const std::filesystem::path& sheet) {
  const test::ProcessResult run = Cdrdao("show-data --force", sheet);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::string bytes;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // "   12: -1234   567", the colon perhaps touching the first value
    std::istringstream words(line.substr(line.find(':') + 1));
    int left = 0, right = 0;
    words >> left >> right;
    // The cast keeps the two's-complement bits. For example, -1234 becomes 0xFB2E, written as 0x2E
    // then 0xFB.
    Put(bytes, static_cast<uint16_t>(left), 2);
    Put(bytes, static_cast<uint16_t>(right), 2);
  }
  return bytes;
}

DiscImage Load(const std::filesystem::path& sheet) {
  LoadedSheet loaded = LoadSheetImage(sheet.string());
  EXPECT_TRUE(loaded.image.has_value()) << loaded.error;
  // A sheet that fails to load yields an empty DiscImage, so later checks fail rather than
  // dereference nothing.
  return loaded.image ? std::move(*loaded.image) : DiscImage{};
}

// The whole disc, sector 0 to the lead-out, as the reader delivers it.
std::string DiscBytes(const DiscImage& image) {
  // The buffer holds lead-out × 2352 bytes. If the open or the read fails, the check fails and the
  // bytes stay zero.
  std::string bytes(static_cast<size_t>(image.leadout) * kSector, '\0');
  const auto source = ImageSource::Open(image);
  EXPECT_TRUE(source && source->Read(0, static_cast<uint32_t>(image.leadout),
                                     reinterpret_cast<uint8_t*>(bytes.data())));
  return bytes;
}

void ExpectSameLayout(const DiscImage& image, const CdrdaoToc& cdrdao) {
  ASSERT_EQ(image.tracks.size(), cdrdao.tracks.size());
  EXPECT_EQ(image.leadout, cdrdao.leadout);
  EXPECT_EQ(image.catalog, cdrdao.catalog);
  for (size_t i = 0; i < image.tracks.size(); ++i) {
    SCOPED_TRACE("track " + std::to_string(i + 1));
    const ImageTrack& ours = image.tracks[i];
    const CdrdaoTrack& theirs = cdrdao.tracks[i];
    EXPECT_EQ(ours.audio, theirs.mode == "AUDIO");
    EXPECT_EQ(ours.start, theirs.start);
    // Both pregaps are compared as the distance from the track's first sector to its index 1.
    // Emphasis, four-channel and ISRC are compared for audio tracks only.
    EXPECT_EQ(ours.start - ours.begin, theirs.pregap);
    EXPECT_EQ(ours.indexes, theirs.indexes);
    EXPECT_EQ(ours.flags.copy, theirs.copy);
    if (ours.audio) {
      EXPECT_EQ(ours.flags.pre_emphasis, theirs.pre_emphasis);
      EXPECT_EQ(ours.flags.four_channel, theirs.four_channel);
      EXPECT_EQ(ours.isrc, theirs.isrc);
    }
  }
}

struct DataFileSpec {
  const char* name;
  size_t bytes;
  // When set, the bytes are written as the data of a WAV file, after a 44-byte header.
  bool wave = false;
};

struct LayoutCase {
  const char* name;
  const char* sheet_name;
  const char* sheet;
  std::vector<DataFileSpec> files;
  // How cdrdao's samples compare with ours: the same, or byte-swapped (it reads a
  // CUE sheet's BINARY audio as big-endian); none for discs with data tracks.
  enum { kSame, kSwapped, kNotCompared } samples = kSame;
};

const std::vector<LayoutCase>& LayoutCases() {
  // Sheet times are minutes:seconds:frames at 75 frames a second, so 00:04:50 is 350 sectors. In
  // rom.toc, DATAFILE 00:06:00 is 450 sectors of 2048 bytes, which is 921600 bytes: the #921600
  // where the audio FILE starts. Its 00:05:00 of audio is the 375 × kSector after them. Tests
  // further down take cases 3 and 8 by position, so the order matters.
  static const std::vector<LayoutCase> cases = {
      {"cue: one file, pregap and postgap, index 00, flags, ISRC, catalogue", "disc.cue",
       "REM GENRE Test\nCATALOG 0724384960650\nPERFORMER \"Someone\"\nTITLE \"Something\"\n"
       "FILE \"disc.bin\" BINARY\n"
       "  TRACK 01 AUDIO\n    TITLE \"One\"\n    FLAGS DCP\n    ISRC FRZ039800212\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    FLAGS PRE 4CH\n    INDEX 00 00:04:00\n    INDEX 01 00:04:50\n"
       "  TRACK 03 AUDIO\n    INDEX 01 00:09:00\n    POSTGAP 00:01:10\n",
       {{"disc.bin", 1000 * kSector}},
       LayoutCase::kSwapped},
      {"cue: one WAV file per track, lengths not whole sectors", "wav.cue",
       "FILE \"1.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "FILE \"2.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"
       "FILE \"3.wav\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n  TRACK 04 AUDIO\n    INDEX 00 00:03:00\n    INDEX 01 00:03:20\n",
       {{"1.wav", 300 * kSector + 400, true}, {"2.wav", 310 * kSector + 4, true}, {"3.wav", 500 * kSector + 1000, true}}},
      {"cue: big-endian file", "motorola.cue",
       "FILE \"m.bin\" MOTOROLA\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n",
       {{"m.bin", 700 * kSector}}},
      {"cue: data track first", "datafirst.cue",
       "FILE \"mixed.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 00 00:05:00\n    INDEX 01 00:07:00\n  TRACK 03 AUDIO\n    INDEX 01 00:12:00\n",
       {{"mixed.bin", 1300 * kSector}},
       LayoutCase::kNotCompared},
      {"cue: data track last, in a file of its own", "datalast.cue",
       "FILE \"audio.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n"
       "FILE \"data.iso\" BINARY\n  TRACK 03 MODE1/2048\n    INDEX 01 00:00:00\n",
       {{"audio.bin", 800 * kSector}, {"data.iso", 400 * 2048}},
       LayoutCase::kNotCompared},
      {"toc: silence and START before track 1, PREGAP, INDEX, flags, CD-Text", "disc.toc",
       "CD_DA\nCATALOG \"0724384960650\"\n"
       "CD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n  LANGUAGE 0 {\n    TITLE \"Album\"\n    PERFORMER \"Artist\"\n"
       "    SIZE_INFO { 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}\n  }\n}\n"
       "// track 1\nTRACK AUDIO\nCOPY\nPRE_EMPHASIS\nISRC \"FRZ039800212\"\nCD_TEXT { LANGUAGE 0 { TITLE \"One\" PERFORMER \"P1\" } }\n"
       "SILENCE 00:01:00\nFILE \"disc.raw\" 0 00:05:00\nSTART 00:01:00\n"
       "TRACK AUDIO\nFOUR_CHANNEL_AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE \"Two\" PERFORMER \"P2\" } }\nPREGAP 00:02:00\n"
       "AUDIOFILE \"disc.raw\" 00:05:00 00:04:00\nSILENCE 100\nFILE \"disc.raw\" 588 1176\nINDEX 00:01:00\nINDEX 00:02:00\n",
       {{"disc.raw", 800 * kSector}}},
      {"toc: little-endian raw file, byte offset, sample positions, START on the last track", "swap.toc",
       "CD_DA\nTRACK AUDIO\nFILE \"s.bin\" SWAP #4704 0 300001\n"
       "TRACK AUDIO\nFILE \"s.bin\" SWAP 300001 00:04:00\nSTART 00:01:00\n",
       {{"s.bin", 900 * kSector}}},
      {"toc: WAV files, START without a position", "wave.toc",
       "CD_DA\nTRACK AUDIO\nAUDIOFILE \"1.wav\" 0\nTRACK AUDIO\nFILE \"2.WAV\" 0 00:01:00\nSTART\nFILE \"2.WAV\" 00:02:00\n",
       {{"1.wav", 400 * kSector + 8, true}, {"2.WAV", 500 * kSector, true}}},
      {"toc: data track first, ZERO, then audio after it in the same file", "rom.toc",
       "CD_ROM\nTRACK MODE1\nDATAFILE \"rom.bin\" 00:06:00\nZERO 00:00:10\n"
       "TRACK AUDIO\nPREGAP 00:02:00\nFILE \"rom.bin\" #921600 0 00:05:00\n",
       {{"rom.bin", 450 * 2048 + 375 * kSector}},
       LayoutCase::kNotCompared},
      {"toc: CD_ROM_XA, data track last", "xa.toc",
       "CD_ROM_XA\nTRACK AUDIO\nFILE \"a.bin\" 0 00:06:00\nTRACK MODE2_FORM1\nZERO 00:02:00\nSTART\nDATAFILE \"x.bin\"\n",
       {{"a.bin", 450 * kSector}, {"x.bin", 400 * 2048}},
       LayoutCase::kNotCompared},
  };
  return cases;
}

class SheetLayoutTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const LayoutCase& c) {
    // Seeds run from 1 in list order, so each data file of a case holds different bytes.
    uint32_t seed = 1;
    for (const DataFileSpec& f : c.files) {
      const std::string bytes = Noise(f.bytes, seed++);
      test::WriteFile(dir_ / f.name, f.wave ? WavFile(bytes) : bytes);
    }
    test::WriteFile(dir_ / c.sheet_name, c.sheet);
    return dir_ / c.sheet_name;
  }
  test::TempDir dir_;
};

TEST_F(SheetLayoutTest, TracksAndSamplesAreThoseCdrdaoReads) {
  for (const LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.name);
    const auto sheet = Write(c);
    const DiscImage image = Load(sheet);
    ExpectSameLayout(image, ShowToc(sheet));
    if (c.samples == LayoutCase::kNotCompared) continue;
    const std::string cdrdao = ShowData(sheet);
    const std::string ours = DiscBytes(image);
    // In swapped cases, cdrdao's big-endian reading of BINARY audio is undone before comparing.
    const std::string theirs = c.samples == LayoutCase::kSwapped ? Swapped(cdrdao) : cdrdao;
    // EXPECT_TRUE on == avoids printing both megabyte strings on a mismatch.
    EXPECT_TRUE(ours == theirs);
  }
}

// The bytes of the data files where the sheets put them, tracks with data among them.
TEST_F(SheetLayoutTest, AudioTracksBesideDataTracksHoldTheirFilesBytes) {
  const auto& cases = LayoutCases();
  // Case 3's track 1 is data, covering sectors 0 to 374; track 2's INDEX 00 00:05:00 is sector
  // 375.
  const auto datafirst = Write(cases[3]);
  const std::string mixed = test::ReadFile(dir_ / "mixed.bin");
  const std::string disc = DiscBytes(Load(datafirst));
  EXPECT_EQ(disc.substr(0, 375 * kSector), std::string(375 * kSector, '\0'));  // data reads as zeros
  EXPECT_TRUE(disc.substr(375 * kSector) == mixed.substr(375 * kSector));

  Write(cases[8]);
  const std::string rom = test::ReadFile(dir_ / "rom.bin");
  const DiscImage image = Load(dir_ / "rom.toc");
  // The audio track's start, in sectors, is its byte offset in the disc's bytes.
  const std::string audio = DiscBytes(image).substr(static_cast<size_t>(image.tracks[1].start) * kSector);
  // The audio begins in rom.bin after the 450 data sectors of 2048 bytes, and raw TOC files hold
  // big-endian samples, hence the swap.
  EXPECT_TRUE(audio == Swapped(rom.substr(450 * 2048, 375 * kSector)));  // raw files are big-endian
}

// Layouts where cdrdao departs from the CUE format, with what a disc made from the
// sheet holds.
TEST_F(SheetLayoutTest, CueLayoutsCdrdaoMisreads) {
  test::WriteFile(dir_ / "1.wav", WavFile(Noise(375 * kSector + 400, 1)));
  test::WriteFile(dir_ / "2.wav", WavFile(Noise(400 * kSector, 2)));
  test::WriteFile(dir_ / "disc.bin", Noise(1000 * kSector, 3));
  struct Case {
    const char* name;
    const char* sheet;
    // For each track, its first sector (begin) and its index 1 (start).
    std::vector<std::pair<int, int>> begin_start;
    std::vector<int> indexes_of_last;
    int leadout;
  };
  // Case 1: 00:00:32 puts track 1 at 32, with 0 to 31 as its pregap; 00:05:00 puts track 2 at 375;
  // the lead-out is disc.bin's 1000 sectors. Case 2: 1.wav holds 375 sectors and 400 bytes, padded
  // to 376, so INDEX 00 at 300 begins track 2 and 2.wav starts it at 376; the lead-out is 376 +
  // 400 = 776. Case 3: INDEX 02 and 03 are counted from the file's start, giving 450 and 525.
  const Case cases[] = {
      {"what precedes track 1's index 1 is its pregap (as qm_discimage writes hidden pregaps)",
       "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:32\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n",
       {{0, 32}, {375, 375}}, {}, 1000},
      {"an INDEX 00 at the end of the file before (the layout of one file per track with gaps)",
       "FILE \"1.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:04:00\n"
       "FILE \"2.wav\" WAVE\n    INDEX 01 00:00:00\n",
       {{0, 0}, {300, 376}}, {}, 776},
      {"INDEX 02 counted from the file's start",
       "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n"
       "    INDEX 02 00:06:00\n    INDEX 03 00:07:00\n",
       {{0, 0}, {375, 375}}, {450, 525}, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(dir_ / "odd.cue", c.sheet);
    const DiscImage image = Load(dir_ / "odd.cue");
    ASSERT_EQ(image.tracks.size(), c.begin_start.size());
    for (size_t i = 0; i < image.tracks.size(); ++i) {
      EXPECT_EQ(std::pair(image.tracks[i].begin, image.tracks[i].start), c.begin_start[i]) << i;
    }
    EXPECT_EQ(image.tracks.back().indexes, c.indexes_of_last);
    EXPECT_EQ(image.leadout, c.leadout);
  }
  // The two WAV files end to end, the first padded to a whole sector.
  test::WriteFile(dir_ / "odd.cue", cases[1].sheet);
  // The 400 trailing bytes of 1.wav are padded with kSector - 400 zeros to fill sector 376.
  const std::string padding(kSector - 400, '\0');
  EXPECT_TRUE(DiscBytes(Load(dir_ / "odd.cue")) ==
              Noise(375 * kSector + 400, 1) + padding + Noise(400 * kSector, 2));
}

// Every malformed sheet is refused, and the message names its line.
TEST_F(SheetLayoutTest, MalformedSheetsAreRefusedNamingTheLine) {
  test::WriteFile(dir_ / "disc.bin", Noise(300 * kSector, 1));
  test::WriteFile(dir_ / "mono.wav", WavFile(Noise(300 * kSector, 2), 1));
  test::WriteFile(dir_ / "fake.wav", "RIFF not really");
  const std::string track = "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\n";
  std::string hundred_tracks = "FILE \"disc.bin\" BINARY\n";
  for (int t = 1; t <= 100; ++t) {
    hundred_tracks += "TRACK " + std::to_string(t) + " AUDIO\nINDEX 01 00:0" + std::to_string(2 * t / 75) +
                      ":" + std::to_string(2 * t % 75) + "\n";
  }
  // Messages begin with the sheet's file name, and lines count from 1. disc.bin is 300 sectors, so
  // 00:05:00 (375) is past its end, and an index 1 at 00:04:00 (300) leaves its track no sector.
  // Seconds must stay below 60 and frames below 75.
  const std::pair<std::string, std::string> cue_cases[] = {
      {"FILE \"missing.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: no file missing.bin"},
      {"FILE \"disc.bin\" AIFF\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: unsupported file type AIFF"},
      {"FILE \"mono.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: mono.wav is not 16-bit stereo 44100 Hz PCM"},
      {"FILE \"fake.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: fake.wav is no WAV file"},
      {"FILE \"disc.bin BINARY\n", "line 1: unterminated quote"},
      {"TRACK 01 AUDIO\n", "line 1: TRACK before any FILE"},
      {track + "INDEX 01 00:00:00\nTRACK 03 AUDIO\nINDEX 01 00:02:00\n", "line 4: track 3 out of sequence"},
      {track + "INDEX 01 00:00:00\nTRACK 02 VIDEO\n", "line 4: malformed TRACK"},
      {track + "INDEX 01 00:60:00\n", "line 3: malformed INDEX"},
      {track + "INDEX 01 00:04:75\n", "line 3: malformed INDEX"},
      {track + "INDEX 02 00:00:00\n", "line 3: INDEX 02 out of sequence"},
      {track + "INDEX 01 00:00:00\nINDEX 03 00:01:00\n", "line 4: INDEX 03 out of sequence"},
      {track + "INDEX 01 00:02:00\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n", "line 5: INDEX before the one above it"},
      {track + "INDEX 01 00:05:00\n", "line 3: INDEX past the end of its FILE"},
      {track + "INDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:04:00\n", "line 4: track 2: no sector from its index 1 on"},
      {track + "INDEX 00 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n", "line 2: track 1 has no INDEX 01"},
      {track + "INDEX 01 00:00:00\nPREGAP 00:02:00\n", "line 4: PREGAP after an INDEX"},
      {track + "FLAGS DCP XYZ\nINDEX 01 00:00:00\n", "line 3: unknown flag XYZ"},
      {track + "ISRC FR-Z03-98-00212\nINDEX 01 00:00:00\n", "line 3: malformed ISRC"},
      {"CATALOG 12345\n" + track, "line 1: malformed CATALOG"},
      {track + "POSTGAP 99:59:74\nINDEX 01 00:00:00\n", "line 4: the disc would last more than 100 minutes"},
      {track + "INDEX 01 00:00:00\nWHATEVER\n", "line 4: unknown command WHATEVER"},
      {hundred_tracks, "line 200: track 100 out of sequence"},
      {"REM nothing\n", "line 1: no track"},
  };
  for (const auto& [sheet, message] : cue_cases) {
    test::WriteFile(dir_ / "bad.cue", sheet);
    const LoadedSheet loaded = LoadSheetImage((dir_ / "bad.cue").string());
    EXPECT_FALSE(loaded.image.has_value()) << sheet;
    EXPECT_EQ(loaded.error, "bad.cue: " + message) << sheet;
  }
  const std::pair<std::string, std::string> toc_cases[] = {
      {"CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0 00:05:00\n", "line 3: past the end of disc.bin"},
      {"CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 00:05:00\n", "line 3: start past the end of disc.bin"},
      {"CD_DA\nTRACK VIDEO\n", "line 2: unknown track mode VIDEO"},
      {"CD_DA\nTRACK AUDIO\nFILE disc.bin 0\n", "line 3: expected the file name in quotes"},
      {"CD_DA\nTRACK AUDIO\nFILE \"disc.bin 0\n", "line 3: unterminated string"},
      {"CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0\nSTART 00:04:00\n", "line 2: track 1: no sector from its index 1 on"},
      {"CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0\nPREGAP 00:01:00\n", "line 4: PREGAP after the track's data or START"},
      {"CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0\nINDEX 00:04:00\n", "line 2: INDEX past the track's end"},
      {"CD_DA\nTRACK AUDIO\nSILENCE 99:59:74\nSILENCE 00:00:02\n", "line 4: the disc would last more than 100 minutes"},
      {"CD_DA\nTRACK AUDIO\nZERO 00:01:00\n", "line 3: ZERO in a track of the other kind"},
      {"CD_DA\nTRACK MODE1\nFILE \"disc.bin\" 0\n", "line 3: FILE in a data track"},
      {"CD_DA\nCD_TEXT { LANGUAGE_MAP { 0 : EN }\nLANGUAGE 0 { TITLE \"x\" }\n", "line 3: CD_TEXT block not closed"},
      {"CD_DA\nCD_TEXT { LANGUAGE 9 { } }\nTRACK AUDIO\nFILE \"disc.bin\" 0\n", "line 2: malformed language number"},
      {"CD_DA\nCD_TEXT { LANGUAGE 0 { GENRE { 1, x } } }\n", "line 2: malformed binary CD-Text data"},
      {"CD_DA\nCATALOG \"12\"\n", "line 2: malformed CATALOG"},
      {"CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0 ; \n", "line 3: unexpected character"},
      {"CD_DA\n", "line 1: no track"},
  };
  for (const auto& [sheet, message] : toc_cases) {
    test::WriteFile(dir_ / "bad.toc", sheet);
    const LoadedSheet loaded = LoadSheetImage((dir_ / "bad.toc").string());
    EXPECT_FALSE(loaded.image.has_value()) << sheet;
    EXPECT_EQ(loaded.error, "bad.toc: " + message) << sheet;
  }
}

// A WAV file whose data chunk is its `position`-th chunk: the format first, then
// chunks of nothing else before the data.
std::string WavWithDataAt(int position, const std::string& pcm) {
  std::string chunks;
  // The format chunk is first and the data chunk last. So position - 2 LIST chunks go between
  // them, each of 10 bytes: an id, a size of 2 and two payload bytes.
  for (int i = 2; i < position; ++i) {
    chunks += "LIST";
    Put(chunks, 2, 4);
    chunks += "xx";
  }
  std::string wav = WavFile(pcm);
  // The offset of the "data" chunk header: the whole file minus the samples and that 8-byte
  // header.
  const size_t data = wav.size() - pcm.size() - 8;
  wav.insert(data, chunks);
  const std::string riff_size = [&] {
    std::string size;
    Put(size, static_cast<uint32_t>(wav.size() - 8), 4);
    return size;
  }();
  // The RIFF size is rewritten to cover the inserted chunks: the file's length less 8.
  return wav.replace(4, 4, riff_size);
}

// Each bound of the sheet reader: a sheet at the bound is read, one past it refused
// with the reason.
TEST_F(SheetLayoutTest, EachBoundReadsASheetAtItAndRefusesOnePastIt) {
  test::WriteFile(dir_ / "disc.bin", Noise(300 * kSector, 1));
  const std::string track = "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\n";
  const auto tracks = [](int count) {
    std::string sheet = "FILE \"disc.bin\" BINARY\n";
    for (int t = 1; t <= count; ++t) {
      sheet += "TRACK " + std::to_string(t) + " AUDIO\nINDEX 01 00:0" + std::to_string(2 * t / 75) + ":" +
               std::to_string(2 * t % 75) + "\n";
    }
    return sheet;
  };
  const auto padded = [&](size_t bytes) {
    const std::string sheet = track + "INDEX 01 00:00:00\n";
    // The sheet comes out exactly `bytes` long: "REM " and the newline add 5 bytes to the padding.
    // So padded(1 << 20) is exactly 1 MiB.
    return sheet + "REM " + std::string(bytes - sheet.size() - 5, 'x') + "\n";
  };
  test::WriteFile(dir_ / "at.wav", WavWithDataAt(64, Noise(300 * kSector, 2)));
  // The data chunk is the 64th chunk in at.wav and the 65th in past.wav.
  test::WriteFile(dir_ / "past.wav", WavWithDataAt(65, Noise(300 * kSector, 2)));
  const auto wave = [](const char* name) {
    return "FILE \"" + std::string(name) + "\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
  };
  const auto language = [](int number) {
    return "CD_DA\nCD_TEXT { LANGUAGE " + std::to_string(number) +
           " { TITLE \"x\" } }\nTRACK AUDIO\nFILE \"disc.bin\" 0\n";
  };
  struct Case {
    const char* bound;
    const char* extension;
    std::string at_bound;
    std::string past;
    std::string refusal;
  };
  // 300 sectors of disc.bin and 449700 of silence after them: 100 minutes.
  const std::vector<Case> cases = {
      {"sheet bytes", "cue", padded(size_t{1} << 20), padded((size_t{1} << 20) + 1),
       "cannot be read, or larger than 1 MiB"},
      {"tracks", "cue", tracks(99), tracks(100), "line 200: track 100 out of sequence"},
      {"disc length", "cue", track + "POSTGAP 99:56:00\nINDEX 01 00:00:00\n",
       track + "POSTGAP 99:56:01\nINDEX 01 00:00:00\n", "line 4: the disc would last more than 100 minutes"},
      {"chunks before a WAV file's data", "cue", wave("at.wav"), wave("past.wav"),
       "line 1: past.wav holds no CD audio data"},
      {"CD-Text language number", "toc", language(7), language(8), "line 2: malformed language number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bound);
    const std::string name = std::string("sheet.") + c.extension;
    // Both sheets of a case are written to the same name, so the refusal message carries that
    // name.
    test::WriteFile(dir_ / name, c.at_bound);
    const LoadedSheet read = LoadSheetImage((dir_ / name).string());
    EXPECT_TRUE(read.image.has_value()) << read.error;
    test::WriteFile(dir_ / name, c.past);
    const LoadedSheet refused = LoadSheetImage((dir_ / name).string());
    EXPECT_FALSE(refused.image.has_value());
    EXPECT_EQ(refused.error, name + ": " + c.refusal);
  }
}

// A CD-Text field is kept up to 1024 bytes, and cut there at a character's start.
TEST(SheetTextTest, AFieldOfTheBoundIsKeptALongerOneCut) {
  const std::string at_bound(1024, 'a');
  EXPECT_EQ(CdTextField(at_bound), at_bound);
  EXPECT_EQ(CdTextField(at_bound + "b"), at_bound);
  // The 1023 letters plus the 2-byte é make 1025 bytes. Cutting at 1024 would split the é, so the
  // cut falls back to 1023.
  EXPECT_EQ(CdTextField(std::string(1023, 'a') + "\xC3\xA9"), std::string(1023, 'a'));
}

// Data files named relative to the sheet, in another case, with Windows separators.
TEST_F(SheetLayoutTest, DataFilesAreFoundBesideTheSheetInAnyCase) {
  std::filesystem::create_directories(dir_ / "Disc One");
  test::WriteFile(dir_ / "Disc One" / "Track 01.WAV", WavFile(Noise(300 * kSector, 1)));
  // The sheet names the file in lower case with a backslash, while the file on disk has capitals.
  test::WriteFile(dir_ / "sheet.cue", "FILE \"disc one\\track 01.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
  const DiscImage image = Load(dir_ / "sheet.cue");
  ASSERT_EQ(image.files.size(), 1u);
  EXPECT_EQ(image.files[0].path, (dir_ / "Disc One" / "Track 01.WAV").string());
  // 44 is the size of WavFile's header, where the samples begin.
  EXPECT_EQ(image.files[0].offset, 44u);
  EXPECT_EQ(image.leadout, 300);
}

// Through the audio layer's functions: a pregap before track 1 and silence between
// files, as a drive presents them.
class SheetDriveTest : public AudioFixture {
 protected:
  std::string Track(DWORD drive, DWORD track) {
    const HSTREAM stream = BASS_CD_StreamCreate(drive, track, BASS_STREAM_DECODE);
    EXPECT_GT(stream, 1u);
    const std::string samples = ReadToEnd(stream);
    BASS_StreamFree(stream);
    return samples;
  }
};

// Track 1's 00:02:00 pregap is 150 sectors, so its 300 sectors run from 150 to 449. Track 2's
// 00:01:00 pregap of 75 covers 450 to 524, so it starts at 525. Track 1's length therefore counts
// 300 + 75 = 375 sectors.
TEST_F(SheetDriveTest, TracksAndDamagedSectorsAreNumberedAsOnTheDisc) {
  const std::string one = Noise(300 * kSector, 1), two = Noise(200 * kSector, 2);
  test::WriteFile(dir_ / "1.wav", WavFile(one));
  test::WriteFile(dir_ / "2.bin", two);
  test::WriteFile(dir_ / "disc.cue",
                  "FILE \"1.wav\" WAVE\n  TRACK 01 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n"
                  "FILE \"2.bin\" BINARY\n  TRACK 02 AUDIO\n    PREGAP 00:01:00\n    INDEX 01 00:00:00\n");
  // Sectors as on the disc: track 1 from 150 (its pregap is 0 to 149), track 2 from 525.
  test::ScopedEnvironment environment;
  // The range 524-525 takes in both sectors, so the damage falls on the last pregap sector before
  // track 2 and on track 2's first sector.
  environment.Set("QM_CD_UNREADABLE", (dir_ / "disc.cue").string() + "=150,524-525");
  const test::ScopedCdImages images({dir_ / "disc.cue"});
  const DWORD drive = test::FirstImageDrive();
  EXPECT_STREQ(BASS_CD_GetID(drive, BASS_CDID_CDDB), "0d000702 2 300 675 11");
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 0), 375 * kSector);
  const std::string silent(kSector, '\0');
  // Unreadable sectors come back as silence: track 1's first sector, and the 75th sector of the
  // gap of silence that follows the file.
  EXPECT_TRUE(Track(drive, 0) == silent + one.substr(kSector) + std::string(75 * kSector, '\0').replace(74 * kSector, kSector, silent));
  EXPECT_EQ(platform::SecteursIllisibles(drive, 0),
            (platform::TrackDamage{150, {{150, 1}, {524, 1}}, 0}));
  EXPECT_TRUE(Track(drive, 1) == silent + two.substr(kSector));
  EXPECT_EQ(platform::SecteursIllisibles(drive, 1), (platform::TrackDamage{525, {{525, 1}}, 0}));
}

// Images written by qm_discimage read exactly as libcdio's CUE driver read them:
// the same tracks, lead-out and sectors.
TEST_F(SheetLayoutTest, DiscImageToolImagesReadAsLibcdioReadThem) {
  // Each option list is handed to qm_discimage. The second word names the case in the trace.
  const std::vector<std::vector<std::string>> layouts = {
      {"--seconds", "3,2.5,4"},
      {"--starts", "182,5000,7000", "--leadout", "9000"},
      {"--sectors", "300,451,200", "--data", "3"},
      {"--sectors", "300,451", "--data", "1"},
  };
  for (const auto& options : layouts) {
    SCOPED_TRACE(options[1]);
    const auto cue = test::MakeDiscImage(dir_.path(), "tool", options);
    const DiscToc ours = TocOfImage(Load(cue));
    CdIo_t* cd = cdio_open(cue.c_str(), DRIVER_BINCUE);
    ASSERT_NE(cd, nullptr);
    // libcdio's BINCUE driver reads the same cue. Track count, lead-out, each start and each
    // track's audio or data format must agree.
    ASSERT_EQ(ours.tracks.size(), cdio_get_num_tracks(cd));
    EXPECT_EQ(ours.leadout, cdio_get_track_lsn(cd, CDIO_CDROM_LEADOUT_TRACK));
    // libcdio numbers tracks from 1, while ours are indexed from 0.
    for (track_t t = 1; t <= ours.tracks.size(); ++t) {
      EXPECT_EQ(ours.tracks[t - 1u].start, cdio_get_track_lsn(cd, t));
      EXPECT_EQ(ours.tracks[t - 1u].audio, cdio_get_track_format(cd, t) == TRACK_FORMAT_AUDIO);
    }
    const std::string disc = DiscBytes(Load(cue));
    for (const TrackToc& track : ours.tracks) {
      // Only audio tracks are compared byte for byte, since data tracks read as zeros here.
      if (!track.audio) continue;
      std::string theirs(size_t{track.sectors} * kSector, '\0');
      ASSERT_EQ(cdio_read_audio_sectors(cd, theirs.data(), track.start, track.sectors), DRIVER_OP_SUCCESS);
      EXPECT_TRUE(disc.substr(static_cast<size_t>(track.start) * kSector, theirs.size()) == theirs);
    }
    cdio_destroy(cd);
  }
}

}  // namespace
}  // namespace qm::audio
