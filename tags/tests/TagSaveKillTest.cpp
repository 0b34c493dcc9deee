// Saves killed at every point where they change a file: a helper process
// (tag_save_helper) saves a tag and kills itself with SIGKILL before or after
// its N-th changing call, or halfway through a write, for every N. The file
// must then hold its old or its new content exactly, files the save did not
// make must be untouched, and the next save must succeed and clean up what the
// killed one left.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "tags/ID3v1Tag.h"
#include "tags/tests/TagTestUtil.h"
#include "tests/support/TestSupport.h"

namespace qm::tags::test {
namespace {

using qm::test::ReadFile;
using qm::test::RunProcess;
using qm::test::ScopedEnvironment;
using qm::test::TempDir;
using qm::test::WriteFile;

// Bytes run i*7+seed, wrapping mod 256, so seed 1 gives 1, 8, 15, ...; the content is repeatable,
// and files can be compared byte for byte after every kill.
std::string Pattern(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + static_cast<size_t>(seed));
  return bytes;
}

// The first two bytes are an MPEG audio frame sync, so the pattern reads as the start of MPEG
// audio rather than as a tag.
std::string Audio(size_t size) {
  std::string audio = Pattern(size, 1);
  audio[0] = '\xFF', audio[1] = '\xFB';
  return audio;
}

// The tag is serialized in memory with the given padding; a failed save is recorded by EXPECT_EQ,
// but the bytes are still returned.
std::string Id3v2(std::initializer_list<std::pair<std::string, Bytes>> frames, int64_t padding) {
  TID3v2Tag tag;
  for (const auto& [id, body] : frames) AddFrameWithBody(tag, id, body);
  TMemoryStream out;
  EXPECT_EQ(tag.SaveToStream(out, padding), 0);
  return Str(out.Bytes());
}

std::string Picture(size_t size) { return Pattern(size, 9); }

// The old picture is 5000 bytes larger than the helper's 256 KiB one, and 2000 bytes of padding
// follow it, so the new v2-picture tag fits in the space the old tag takes.
std::string OldPictureTag() {
  return Id3v2({{"TIT2", Cat({B({0}), B("Old title")})},
                {"APIC", Cat({B({0}), B("image/png"), B({0, 3, 0}), B(Picture((256 << 10) + 5000))})}},
               2000);
}

// The data chunk is 20003 bytes, an odd length; any extra chunks, such as an "id3 " chunk, come
// after it.
std::string Wav(const std::string& extra_chunks) {
  const Bytes fmt = Bytes(16, 1);
  const Bytes chunks = Cat({Chunk("fmt ", fmt), Chunk("data", B(Pattern(20000 + 3, 2))), B(extra_chunks)});
  return Str(Form("RIFF", "WAVE", chunks));
}

std::string Id3v1(const std::u16string& title) {
  TID3v1Tag tag;
  tag.Title = title;
  TMemoryStream out;
  EXPECT_EQ(tag.SaveToStream(out), 0);
  return Str(out.Bytes());
}

// Lyrics3 v2 layout: an IND field of 3 bytes, an LYR field with a 5-digit size, then the block's
// size in 6 digits and "LYRICS200". For words = 20000: "LYR20000" plus 20000 bytes, a block of 22
// + 8 + 20000 = 20030, then "020030LYRICS200"; words must stay below 100000 to fit 5 digits.
std::string LyricsBlock(size_t words) {
  const std::string lyrics = "LYR" + std::string(5 - std::to_string(words).size(), '0') + std::to_string(words) +
                             std::string(words, 'w');
  const std::string block = "LYRICSBEGININD00003000" + lyrics;
  return block + std::string(6 - std::to_string(block.size()).size(), '0') + std::to_string(block.size()) +
         "LYRICS200";
}

struct Scenario {
  const char* name;
  const char* kind;  // what the helper saves
  std::function<std::string()> original;
};

const Scenario kScenarios[] = {
    {"MPEG, a large tag in the old one's room", "v2-picture", [] { return OldPictureTag() + Audio(40000); }},
    {"MPEG without a tag, rewritten", "v2-picture", [] { return Audio(40000); }},
    {"MPEG, a short tag in the old one's room", "v2-title",
     [] { return Id3v2({{"TIT2", Cat({B({0}), B("Old")})}}, 500) + Audio(40000); }},
    {"WAV, the tag chunk grows", "v2-picture",
     [] { return Wav(Str(Chunk("id3 ", B(Id3v2({{"TIT2", Cat({B({0}), B("Old")})}}, 10))))); }},
    {"WAV without a tag chunk", "v2-title", [] { return Wav(""); }},
    {"ID3v1 added across a page boundary", "v1", [] { return Audio(16 * 4096 - 60); }},
    {"ID3v1 replaced", "v1", [] { return Audio(40001) + Id3v1(u"Old title"); }},
    {"Lyrics3 block shorter than the old one", "v1-lyrics",
     [] { return Audio(40000) + LyricsBlock(20000) + Id3v1(u"Old"); }},
    {"Lyrics3 block added", "v1-lyrics", [] { return Audio(40000) + Id3v1(u"Old"); }},
};

const char* const kModes[] = {"before", "after", "half"};
constexpr int kNoHalfway = 101;  // the helper's exit code for a call with no halfway point

// changing_calls is -1 when the helper wrote no count file, which it only writes after the save
// returns.
struct SaveRun {
  int exit_code;
  int changing_calls;
};

// A fresh directory holds the count file, so a count from an earlier run is never read; an empty
// kill_at unsets QM_KILL_AT so that an inherited value cannot kill a clean save.
SaveRun Save(const char* kind, const std::filesystem::path& file, const std::string& kill_at = "") {
  const TempDir counter;
  ScopedEnvironment env;
  env.Set("QM_CALL_COUNT", (counter / "count").string());
  if (kill_at.empty()) env.Unset("QM_KILL_AT");
  else env.Set("QM_KILL_AT", kill_at);
  const auto result = RunProcess({qm::test::BinPath("tag_save_helper").string(), kind, file.string()});
  const std::string count = std::filesystem::exists(counter / "count") ? ReadFile(counter / "count") : "";
  return {result.exit_code, count.empty() ? -1 : std::stoi(count)};
}

// Only file names are collected; comparing these sets catches temporaries left behind and files
// that were removed.
std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Files of the same names as temporary files of other programs (and of former
// versions of this one): never the save's to touch.
void PlantUnrelatedFiles(const std::filesystem::path& file) {
  // For track.mp3 this makes track.mp3.tmp and, through replace_extension, track.tmp.
  std::filesystem::path with_tmp = file;
  with_tmp += ".tmp";
  WriteFile(with_tmp, "not the save's");
  std::filesystem::path stem_tmp = file;
  WriteFile(stem_tmp.replace_extension(".tmp"), "not the save's either");
}

// A clean save first yields the expected new content and the number N of changing calls; each call
// from 1 to N is then killed in each of the three modes.
TEST(TagSaveKill, EveryKillLeavesTheOldOrTheNewFileAndTheNextSaveSucceeds) {
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    const TempDir dir;
    const auto file = dir / "track.mp3";
    const std::string old_content = scenario.original();
    WriteFile(file, old_content);
    PlantUnrelatedFiles(file);
    const std::set<std::string> names = Names(dir.path());
    const SaveRun clean = Save(scenario.kind, file);
    ASSERT_EQ(clean.exit_code, 0);
    ASSERT_GT(clean.changing_calls, 0);
    const std::string new_content = ReadFile(file);
    ASSERT_NE(new_content, old_content);

    for (int call = 1; call <= clean.changing_calls; ++call) {
      for (const char* mode : kModes) {
        SCOPED_TRACE(std::to_string(call) + ":" + mode);
        // The old content is restored before each kill, so every run starts from the same file.
        WriteFile(file, old_content);
        const int exit_code = Save(scenario.kind, file, std::to_string(call) + ":" + mode).exit_code;
        // The helper left before making the chosen call, so there is nothing to check.
        if (exit_code == kNoHalfway) continue;
        EXPECT_EQ(exit_code, -1) << "not killed";
        const std::string after_kill = ReadFile(file);
        EXPECT_TRUE(after_kill == old_content || after_kill == new_content)
            << "torn file of " << after_kill.size() << " bytes";
        // The next save, without a kill, must succeed, give exactly the clean save's bytes and
        // leave the same set of names as before the first save.
        EXPECT_EQ(Save(scenario.kind, file).exit_code, 0);
        EXPECT_EQ(ReadFile(file), new_content);
        EXPECT_EQ(Names(dir.path()), names) << "a file was left behind or removed";
      }
    }
    EXPECT_EQ(ReadFile(file.string() + ".tmp"), "not the save's");
  }
}

TEST(TagSaveKill, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  const TempDir dir;
  const auto file = dir / "track.mp3";
  const std::string old_content = Audio(40000);
  WriteFile(file, old_content);
  ScopedEnvironment env;
  // Room for a copy of less than the whole new file.
  env.Set("QM_FILE_SIZE_LIMIT", std::to_string(old_content.size()));
  EXPECT_EQ(Save("v2-picture", file).exit_code, ID3v2Result::ErrorWritingFile);
  EXPECT_EQ(ReadFile(file), old_content);
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"track.mp3"});
}

}  // namespace
}  // namespace qm::tags::test
