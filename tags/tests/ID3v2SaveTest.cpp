// Saving tags into files: MPEG files in place and by rewrite, exclusive
// access, and the tag chunk of WAV, RF64 and AIFF files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tags/tests/TagTestUtil.h"
#include "tests/support/TestSupport.h"

namespace qm::tags::test {
namespace {

using qm::test::FolderNames;
using qm::test::ReadFile;
using qm::test::TempDir;
using qm::test::WriteFile;

using Names = std::vector<std::string>;

Bytes ReadBytes(const std::filesystem::path& p) { return B(ReadFile(p)); }
void WriteBytes(const std::filesystem::path& p, const Bytes& b) { WriteFile(p, Str(b)); }

// A tag whose TIT2 body has `length` bytes.
void FillTag(TID3v2Tag& tag, size_t length) {
  tag.DeleteAllFrames();
  AddFrameWithBody(tag, "TIT2", Bytes(length, 'a'));
}

// 3000 bytes starting with FF FB, an MPEG frame sync. The rest follow i*7+1, so any shift or
// change in the audio shows in the comparisons.
Bytes Audio() {
  Bytes audio(3000);
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<uint8_t>(i * 7 + 1);
  audio[0] = 0xFF, audio[1] = 0xFB;
  return audio;
}

// Both refusals come before the file is opened: TagIsEmpty with no frames, OnlyEmptyFrames here.
// The folder stays empty.
TEST(ID3v2SaveFile, EmptyTagsAreRefusedWithoutTouchingTheFile) {
  TempDir dir;
  TID3v2Tag tag;
  EXPECT_EQ(tag.SaveToFile(dir / "none.mp3"), ID3v2Result::TagIsEmpty);
  tag.AddFrame(u"TIT2");
  AddFrameWithBody(tag, "tit2", B("x"));
  EXPECT_EQ(tag.SaveToFile(dir / "none.mp3"), ID3v2Result::OnlyEmptyFrames);
  EXPECT_EQ(FolderNames(dir.path()), Names{});
}

// 10 header bytes, then 17 bytes of frame (10-byte frame header plus 7-byte body), then 4096 bytes
// of default padding. The header's size field counts everything after the header: 17+4096.
TEST(ID3v2SaveFile, NewFileHoldsTheTagWithPadding) {
  TempDir dir;
  TID3v2Tag tag;
  FillTag(tag, 7);
  ASSERT_EQ(tag.SaveToFile(dir / "new.mp3"), 0);
  const Bytes file = ReadBytes(dir / "new.mp3");
  EXPECT_EQ(file.size(), 10u + 17 + 4096);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 10), TagHeader(3, 0, 17 + 4096));
  EXPECT_EQ(FolderNames(dir.path()), Names{"new.mp3"});
}

// The first save has no tag to replace, so the file is rewritten: 10+110+4096 bytes in front of
// the audio. The file keeps its mode 0640, and no other file is left behind.
TEST(ID3v2SaveFile, MpegRewriteThenInPlaceThenRewriteAgain) {
  TempDir dir;
  const auto path = dir / "Track01.mp3";
  const Bytes audio = Audio();
  WriteBytes(path, audio);
  chmod(path.c_str(), 0640);
  TID3v2Tag tag;
  FillTag(tag, 100);
  ASSERT_EQ(tag.SaveToFile(path), 0);
  Bytes file = ReadBytes(path);
  const size_t first_size = 10 + 110 + 4096;
  ASSERT_EQ(file.size(), first_size + audio.size());
  EXPECT_EQ(Bytes(file.begin() + first_size, file.end()), audio);
  EXPECT_EQ(FolderNames(dir.path()), Names{"Track01.mp3"});
  struct stat st {};
  stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // 100 bytes more: the padding absorbs them.
  FillTag(tag, 200);
  ASSERT_EQ(tag.SaveToFile(path), 0);
  file = ReadBytes(path);
  EXPECT_EQ(file.size(), first_size + audio.size());
  // The frame grew by 100 bytes, so the padding shrinks from 4096 to 3996 and the file size stays
  // the same.
  EXPECT_EQ(tag.PaddingSize, 3996u);
  EXPECT_EQ(Bytes(file.begin() + first_size, file.end()), audio);
  TID3v2Tag loaded;
  ASSERT_EQ(loaded.LoadFromFile(path), 0);
  EXPECT_EQ(Body(*loaded.Frames[0]).size(), 200u);

  // Larger than the old tag with its padding: rewritten, the old tag is gone.
  FillTag(tag, 5000);
  ASSERT_EQ(tag.SaveToFile(path), 0);
  file = ReadBytes(path);
  // 5010 exceeds the old 110+4096, so the file is rewritten with new full padding of 4096.
  EXPECT_EQ(file.size(), 10 + 5010 + 4096 + audio.size());
  EXPECT_EQ(Bytes(file.end() - audio.size(), file.end()), audio);
  ASSERT_EQ(loaded.LoadFromFile(path), 0);
  EXPECT_EQ(loaded.FrameCount, 1);
  EXPECT_EQ(loaded.FileName, path.u16string());
  EXPECT_EQ(FolderNames(dir.path()), Names{"Track01.mp3"});
}

TEST(ID3v2SaveFile, TagClaimingMoreThanTheFileIsBoundByIt) {
  // A cut-off file whose tag header claims a million bytes: the save stays
  // within the file instead of writing the claimed size.
  TempDir dir;
  const auto path = dir / "cut.mp3";
  WriteBytes(path, Cat({TagHeader(3, 0, 1000000), Bytes(50, 0)}));
  TID3v2Tag tag;
  FillTag(tag, 4);
  ASSERT_EQ(tag.SaveToFile(path), 0);
  // 60 bytes is the cut file's own length: the 10-byte header plus 50 bytes, which now hold the
  // 14-byte frame and padding.
  EXPECT_EQ(ReadBytes(path).size(), 60u);
  TID3v2Tag loaded;
  ASSERT_EQ(loaded.LoadFromFile(path), 0);
  EXPECT_EQ(Body(*loaded.Frames[0]), Bytes(4, 'a'));
  EXPECT_EQ(FolderNames(dir.path()), Names{"cut.mp3"});
}

TEST(ID3v2SaveFile, FileNameThatIsNotUtf8) {
  // A name in Latin-1 bytes: the load still succeeds and names the file as well as it can.
  TempDir dir;
  const auto path = dir / "caf\xE9.mp3";
  WriteBytes(path, Audio());
  TID3v2Tag tag;
  FillTag(tag, 5);
  ASSERT_EQ(tag.SaveToFile(path), 0);
  TID3v2Tag loaded;
  ASSERT_EQ(loaded.LoadFromFile(path), 0);
  // The byte E9, not valid UTF-8, comes out as U+FFFD in FileName.
  EXPECT_TRUE(loaded.FileName.ends_with(u"/caf\uFFFD.mp3"));
  EXPECT_EQ(FolderNames(dir.path()), Names{"caf\xE9.mp3"});
}

TEST(ID3v2SaveFile, SharingRules) {
  TempDir dir;
  const auto path = dir / "shared.mp3";
  WriteBytes(path, Audio());
  TID3v2Tag tag;
  FillTag(tag, 10);
  {
    // Another reader of this program: a rewrite must not replace the file under it.
    auto reader = TFileStream::Open(path, TFileAccess::Read, TFileShare::DenyWrite);
    ASSERT_TRUE(reader);
    // The file has no tag yet, so this save would be a rewrite. It is refused with FileLocked, and
    // the bytes stay as they were.
    EXPECT_EQ(tag.SaveToFile(path), ID3v2Result::FileLocked);
    EXPECT_EQ(ReadBytes(path), Audio());
  }
  ASSERT_EQ(tag.SaveToFile(path), 0);
  {
    // An in-place save only needs writing to be free.
    auto reader = TFileStream::Open(path, TFileAccess::Read, TFileShare::DenyWrite);
    FillTag(tag, 20);
    EXPECT_EQ(tag.SaveToFile(path), 0);
  }
  {
    // An exclusive owner blocks both saving and loading with ErrorOpeningFile.
    auto owner = TFileStream::Open(path, TFileAccess::ReadWrite, TFileShare::Exclusive);
    ASSERT_TRUE(owner);
    EXPECT_EQ(tag.SaveToFile(path), ID3v2Result::ErrorOpeningFile);
    TID3v2Tag loaded;
    EXPECT_EQ(loaded.LoadFromFile(path), ID3v2Result::ErrorOpeningFile);
  }
  TID3v2Tag loaded;
  EXPECT_EQ(loaded.LoadFromFile(dir / "missing.mp3"), ID3v2Result::ErrorOpeningFile);
  // A failed open leaves FileName empty.
  EXPECT_TRUE(loaded.FileName.empty());
  EXPECT_EQ(FolderNames(dir.path()), Names{"shared.mp3"});
}

// A directory named like the temporary file ("a.mp3.tmp") and a file "a.tmp" already exist. Both
// saves still succeed and leave both untouched.
TEST(ID3v2SaveFile, FilesNamedLikeTemporariesAreNeitherUsedNorTouched) {
  TempDir dir;
  for (const char* name : {"a.mp3", "a.wav"}) {
    const auto path = dir / name;
    WriteBytes(path, std::string(name) == "a.mp3" ? Audio() : Form("RIFF", "WAVE", Chunk("data", Bytes(9, 2))));
    std::filesystem::create_directory(dir / (std::string(name) + ".tmp"));
    WriteFile(dir / "a.tmp", "somebody's notes");
    TID3v2Tag tag;
    FillTag(tag, 10);
    EXPECT_EQ(tag.SaveToFile(path), 0) << name;
    EXPECT_TRUE(std::filesystem::is_directory(dir / (std::string(name) + ".tmp")));
    EXPECT_EQ(ReadFile(dir / "a.tmp"), "somebody's notes");
  }
  EXPECT_EQ(FolderNames(dir.path()), (Names{"a.mp3", "a.mp3.tmp", "a.tmp", "a.wav", "a.wav.tmp"}));
}

TEST(ID3v2SaveFile, VersionRules) {
  TempDir dir;
  TID3v2Tag tag;
  FillTag(tag, 3);
  tag.MajorVersion = 2;
  // MajorVersion 2 is saved as version 3; byte 3 of the file holds the major version.
  ASSERT_EQ(tag.SaveToFile(dir / "v.mp3"), 0);
  EXPECT_EQ(ReadBytes(dir / "v.mp3")[3], 3);
  tag.MajorVersion = 7;
  WriteBytes(dir / "w.mp3", Audio());
  // Version 7 is refused, and the audio file is left byte for byte as it was.
  EXPECT_EQ(tag.SaveToFile(dir / "w.mp3"), ID3v2Result::NotSupportedVersion);
  EXPECT_EQ(ReadBytes(dir / "w.mp3"), Audio());
  EXPECT_EQ(FolderNames(dir.path()), (Names{"v.mp3", "w.mp3"}));
}

// The chunks of a RIFF, RF64 or AIFF file, checked to tile the file exactly.
struct ChunkInfo { std::string id; uint32_t size; size_t offset; };

// Walks the chunks after the 12-byte form header (ID, size, form type). Each chunk is an 8-byte
// header, its data, and a pad byte when the size is odd, so a 9-byte chunk moves the walk 18 bytes
// on. The walk must end exactly at the file's end. Each entry's offset is where its data starts.
std::vector<ChunkInfo> Chunks(const Bytes& file, bool big_endian) {
  std::vector<ChunkInfo> out;
  size_t pos = 12;
  while (pos + 8 <= file.size()) {
    const uint8_t* p = file.data() + pos + 4;
    const uint32_t size = big_endian ? (p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3])
                                     : (p[3] << 24 | p[2] << 16 | p[1] << 8 | p[0]);
    out.push_back({std::string(file.begin() + pos, file.begin() + pos + 4), size, pos + 8});
    pos += 8 + size + (size & 1);
  }
  EXPECT_EQ(pos, file.size()) << "chunks do not tile the file";
  return out;
}

// Builds 32-bit values from four bytes. The high byte is cast to uint32_t first, so a shift by 24
// never goes through a signed int.
uint32_t Le32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; }
uint32_t Be32(const Bytes& b, size_t at) { return uint32_t(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]; }

TEST(ID3v2SaveContainer, WavChunkIsAddedThenGrownKeepingLaterChunks) {
  TempDir dir;
  const auto path = dir / "song.wav";
  const Bytes data = Bytes(1001, 0x42);
  WriteBytes(path, Form("RIFF", "WAVE", Cat({Chunk("fmt ", Bytes(16, 1)), Chunk("data", data)})));
  const size_t old_length = ReadBytes(path).size();
  TID3v2Tag tag;
  // 10 header + 10 frame header + 11 body = 31 bytes; with 4096 of padding that is 4127, odd. One
  // more byte is added to make the chunk size even: 4128.
  FillTag(tag, 11);  // tag of 31 bytes: the chunk gets an even size
  ASSERT_EQ(tag.SaveToFile(path), 0);
  Bytes file = ReadBytes(path);
  auto chunks = Chunks(file, false);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[2].id, "id3 ");
  EXPECT_EQ(chunks[2].size, 31u + 4096 + 1);
  // The RIFF size grows by the new chunk: the 8-byte header plus its size.
  EXPECT_EQ(Le32(file, 4), old_length - 8 + 8 + chunks[2].size);
  EXPECT_EQ(FolderNames(dir.path()), Names{"song.wav"});

  // Put a chunk after the tag, then grow the tag beyond its chunk.
  Bytes with_list = Cat({Bytes(file.begin(), file.end()), Chunk("LIST", B("after"))});
  // The RIFF size is recomputed for the appended LIST chunk, so the file's chunk list stays
  // consistent.
  with_list[4] = 0;  // RIFF size set below
  const uint32_t riff = static_cast<uint32_t>(with_list.size() - 8);
  std::copy_n(LittleEndian32(riff).begin(), 4, with_list.begin() + 4);
  WriteBytes(path, with_list);
  FillTag(tag, 6000);
  // 6000 bytes exceed the id3 chunk, so the chunk grows. LIST moves behind it intact, the data
  // chunk is unchanged, and the RIFF size matches the file.
  ASSERT_EQ(tag.SaveToFile(path), 0);
  file = ReadBytes(path);
  chunks = Chunks(file, false);
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[2].id, "id3 ");
  EXPECT_EQ(chunks[3].id, "LIST");
  EXPECT_EQ(Bytes(file.begin() + chunks[3].offset, file.begin() + chunks[3].offset + 5), B("after"));
  EXPECT_EQ(Le32(file, 4), file.size() - 8);
  EXPECT_EQ(Bytes(file.begin() + chunks[1].offset, file.begin() + chunks[1].offset + data.size()), data);
  TID3v2Tag loaded;
  ASSERT_EQ(loaded.LoadFromFile(path), 0);
  EXPECT_EQ(Body(*loaded.Frames[0]).size(), 6000u);

  // A smaller tag goes in place: nothing moves.
  FillTag(tag, 5);
  // The tag fits its grown chunk, so the file length does not change.
  ASSERT_EQ(tag.SaveToFile(path), 0);
  EXPECT_EQ(ReadBytes(path).size(), file.size());
  EXPECT_EQ(FolderNames(dir.path()), Names{"song.wav"});
}

TEST(ID3v2SaveContainer, WavTagChunkOfEitherSpellingFirstOneWins) {
  TempDir dir;
  const auto path = dir / "song.wav";
  TID3v2Tag first, later;
  FillTag(first, 3);
  AddFrameWithBody(later, "TPE1", B("later"));
  const Bytes later_tag = SaveBytes(later, 0);
  // "ID3 " comes before "id3 ", so loading and saving both use the first one, and the later chunk
  // must survive byte for byte.
  WriteBytes(path, Form("RIFF", "WAVE", Cat({Chunk("data", Bytes(9, 0x42)), Chunk("ID3 ", SaveBytes(first, 0)),
                                             Chunk("id3 ", later_tag)})));
  TID3v2Tag tag;
  ASSERT_EQ(tag.LoadFromFile(path), 0);
  EXPECT_EQ(Ids(tag), std::vector<std::string>{"TIT2"});
  // Grown beyond its chunk, the tag stays in the chunk that was found.
  FillTag(tag, 500);
  ASSERT_EQ(tag.SaveToFile(path), 0);
  const Bytes file = ReadBytes(path);
  const auto chunks = Chunks(file, false);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[1].id, "ID3 ");
  EXPECT_EQ(chunks[2].id, "id3 ");
  EXPECT_EQ(Bytes(file.begin() + chunks[2].offset, file.begin() + chunks[2].offset + later_tag.size()), later_tag);
  ASSERT_EQ(tag.LoadFromFile(path), 0);
  EXPECT_EQ(Body(*tag.Frames[0]).size(), 500u);
  EXPECT_EQ(FolderNames(dir.path()), Names{"song.wav"});
}

TEST(ID3v2SaveContainer, AiffOddEndGetsAPadByte) {
  TempDir dir;
  const auto path = dir / "song.aiff";
  // The last chunk has an odd size and no pad byte: the chunk list ends at an odd offset.
  Bytes chunks = Cat({Chunk("COMM", Bytes(18, 0), true), B("SSND"), BigEndian32(9), Bytes(9, 0x33)});
  WriteBytes(path, Form("FORM", "AIFF", chunks, true));
  TID3v2Tag tag;
  FillTag(tag, 10);
  ASSERT_EQ(tag.SaveToFile(path), 0);
  const Bytes file = ReadBytes(path);
  const auto list = Chunks(file, true);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].id, "ID3 ");
  EXPECT_EQ(list[2].offset % 2, 0u);
  // The pad byte sits right before the tag chunk's 8-byte header: data offset minus 9.
  EXPECT_EQ(file[list[2].offset - 9], 0);  // the pad byte
  // AIFF sizes are big-endian. The FORM size covers the whole file but its first 8 bytes.
  EXPECT_EQ(Be32(file, 4), file.size() - 8);
  TID3v2Tag loaded;
  ASSERT_EQ(loaded.LoadFromFile(path), 0);
  EXPECT_EQ(loaded.FrameCount, 1);
  EXPECT_EQ(FolderNames(dir.path()), Names{"song.aiff"});
}

TEST(ID3v2SaveContainer, Rf64SizeInDs64) {
  TempDir dir;
  const auto path = dir / "big.wav";
  // The ds64 data size is 8, matching the 8 bytes behind the data chunk's FFFFFFFF size.
  const Bytes ds64 = Cat({B("ds64"), LittleEndian32(28), LittleEndian32(0), LittleEndian32(0),
                          LittleEndian32(8), LittleEndian32(0), Bytes(8, 0), LittleEndian32(0)});
  const Bytes data = Cat({B("data"), LittleEndian32(0xFFFFFFFF), Bytes(8, 0x21)});
  Bytes file = Cat({B("RF64"), LittleEndian32(0xFFFFFFFF), B("WAVE"), ds64, Chunk("fmt ", Bytes(16, 1)), data});
  const uint32_t riff64 = static_cast<uint32_t>(file.size() - 8);
  // Bytes 20..23 hold the low half of the ds64 RIFF size, after "RF64", its size, "WAVE", "ds64"
  // and the ds64 size.
  std::copy_n(LittleEndian32(riff64).begin(), 4, file.begin() + 20);
  WriteBytes(path, file);
  TID3v2Tag tag;
  FillTag(tag, 12);
  ASSERT_EQ(tag.SaveToFile(path), 0);
  const Bytes saved = ReadBytes(path);
  // The header size stays FFFFFFFF, and the real RIFF size is updated in ds64.
  EXPECT_EQ(Le32(saved, 4), 0xFFFFFFFFu);
  EXPECT_EQ(Le32(saved, 20), saved.size() - 8);
  TID3v2Tag loaded;
  ASSERT_EQ(loaded.LoadFromFile(path), 0);
  EXPECT_EQ(Body(*loaded.Frames[0]), Bytes(12, 'a'));
  EXPECT_EQ(FolderNames(dir.path()), Names{"big.wav"});
}

TEST(ID3v2SaveContainer, Rf64WithAShortDs64KeepsItsChunkList) {
  // A 32-bit size and a ds64 chunk too short to hold the 64-bit sizes: it is
  // passed over like any chunk, and the tag chunk goes after the last one.
  TempDir dir;
  const auto path = dir / "short.wav";
  WriteBytes(path, Form("RF64", "WAVE", Cat({Chunk("ds64", Bytes(4, 0)), Chunk("fmt ", Bytes(16, 1)),
                                             Chunk("data", Bytes(10, 0x21))})));
  TID3v2Tag tag;
  for (size_t length : {12, 5000}) {  // added, then grown
    FillTag(tag, length);
    ASSERT_EQ(tag.SaveToFile(path), 0) << length;
    const Bytes saved = ReadBytes(path);
    const auto chunks = Chunks(saved, false);
    ASSERT_EQ(chunks.size(), 4u) << length;
    EXPECT_EQ(chunks[3].id, "id3 ");
    EXPECT_EQ(Le32(saved, 4), saved.size() - 8);
    TID3v2Tag loaded;
    ASSERT_EQ(loaded.LoadFromFile(path), 0) << length;
    EXPECT_EQ(Body(*loaded.Frames[0]), Bytes(length, 'a'));
  }
  EXPECT_EQ(FolderNames(dir.path()), Names{"short.wav"});
}

TEST(ID3v2SaveContainer, RefusalsLeaveTheFileUnchanged) {
  TempDir dir;
  struct Case { std::string name; Bytes file; int32_t result; };
  // The RIFF size is set to FFFFFF00, so adding a tag chunk would take it past 32 bits.
  Bytes near_limit = Form("RIFF", "WAVE", Chunk("data", Bytes(4, 0)));
  std::copy_n(LittleEndian32(0xFFFFFF00).begin(), 4, near_limit.begin() + 4);
  const Case cases[] = {
      {"RIFF size would pass 32 bits", near_limit, ID3v2Result::TagDoesNotFit},
      {"RF64 not WAVE", Cat({B("RF64"), LittleEndian32(0xFFFFFFFF), B("AVI "), Chunk("ds64", Bytes(28, 0))}), ID3v2Result::NotSupportedFormat},
      {"RIFF not WAVE", Form("RIFF", "AVI ", Chunk("data", Bytes(4, 0))), ID3v2Result::UnknownError},
      {"chunk larger than the file", Form("RIFF", "WAVE", Cat({B("data"), LittleEndian32(5000), Bytes(10, 0)})), ID3v2Result::UnknownError},
  };
  for (const Case& c : cases) {
    const auto path = dir / "x.wav";
    WriteBytes(path, c.file);
    TID3v2Tag tag;
    FillTag(tag, 4);
    EXPECT_EQ(tag.SaveToFile(path), c.result) << c.name;
    EXPECT_EQ(ReadBytes(path), c.file) << c.name;
  }
  // A version or a padding that the tag header cannot carry: refused before the chunk list changes.
  const Bytes wav = Form("RIFF", "WAVE", Chunk("data", Bytes(4, 0)));
  WriteBytes(dir / "v.wav", wav);
  TID3v2Tag tag;
  FillTag(tag, 4);
  tag.MajorVersion = 5;
  EXPECT_EQ(tag.SaveToFile(dir / "v.wav"), ID3v2Result::NotSupportedVersion);
  tag.MajorVersion = 3;
  // The tag header's size is 28 bits sync-safe, at most 0x0FFFFFFF. Padding of that size plus a
  // frame cannot fit, so the save returns TagDoesNotFit and the file is unchanged.
  tag.PaddingToWrite = 0x0FFFFFFF;
  EXPECT_EQ(tag.SaveToFile(dir / "v.wav"), ID3v2Result::TagDoesNotFit);
  EXPECT_EQ(ReadBytes(dir / "v.wav"), wav);
  EXPECT_EQ(FolderNames(dir.path()), (Names{"v.wav", "x.wav"}));
}

TEST(ID3v2SaveContainer, TagClaimingMoreThanItsChunkNeverSpillsOver) {
  TempDir dir;
  const auto path = dir / "lying.wav";
  // The tag claims 100000 bytes, but its chunk holds only the 10-byte header and 30 zeros: 40
  // bytes.
  const Bytes lying_tag = Cat({TagHeader(3, 0, 100000), Bytes(30, 0)});
  const Bytes original = Form("RIFF", "WAVE", Cat({Chunk("id3 ", lying_tag), Chunk("data", Bytes(64, 0x77))}));
  WriteBytes(path, original);
  TID3v2Tag tag;
  FillTag(tag, 4);  // 24 bytes: fits the 40-byte chunk
  // The 24-byte tag is written inside the 40-byte chunk, so the file length stays the same and the
  // data chunk after it is untouched.
  ASSERT_EQ(tag.SaveToFile(path), 0);
  const Bytes file = ReadBytes(path);
  ASSERT_EQ(file.size(), original.size());
  const auto chunks = Chunks(file, false);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(Bytes(file.begin() + chunks[1].offset, file.end()), Bytes(64, 0x77));
  EXPECT_EQ(FolderNames(dir.path()), Names{"lying.wav"});
}

}  // namespace
}  // namespace qm::tags::test
