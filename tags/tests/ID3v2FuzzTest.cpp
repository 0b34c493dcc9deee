// Random and mutated input through the reader and writer. Whatever the bytes,
// loading must not crash or read past the data, and what was loaded must save
// and load back to the same frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tags/ID3v1Tag.h"
#include "tags/tests/TagProperties.h"
#include "tags/tests/TagTestUtil.h"
#include "tests/support/TestSupport.h"

namespace qm::tags::test {
namespace {

// Runs the bytes through ApplyUnsynchronisationToStream over their whole length and returns the
// output. The seed below that sets tag flag 0x80 stores its frame area in this form.
Bytes Unsynchronise(const Bytes& bytes) {
  TMemoryStream in(bytes), out;
  ApplyUnsynchronisationToStream(in, out, in.Size());
  return out.Bytes();
}

// Returns nine valid inputs for the mutator to start from: tags of versions 2.2, 2.3 and 2.4,
// extended headers, a compressed frame, unsynchronised data, and two WAV files. Mutations then
// land close to valid structure, where the parser makes the most decisions.
std::vector<Bytes> Seeds() {
  TID3v2Frame packed;
  packed.Stream.Assign(B(std::string(300, 'c')));
  // Compressing 300 identical bytes gives TALB a packed body, and the BigEndian32(300) prefix
  // below gives its decompressed size as a plain 32-bit number, as version 2.3 stores it.
  packed.Compress();
  const Bytes pic = Cat({B({0}), B("JPG"), B({3}), B("d"), B({0}), Bytes(40, 0xD8)});
  // The flag arguments mark TALB as compressed (0x80) and TPE1 with encryption and grouping
  // (0x60), so the reader must handle extra header bytes. The trailing 20 zero bytes act as
  // padding.
  const Bytes frames3 = Cat({Frame(3, "TIT2", B({1, 0xFF, 0xFE, 'a', 0, 0, 0})),
                             Frame(3, "COMM", Cat({B({0}), B("eng"), B({0}), B("text")})),
                             Frame(3, "TALB", Cat({BigEndian32(300), Body(packed)}), 0, 0x80),
                             Frame(3, "TPE1", B({0, 'x', 0xFF}), 0, 0x60), Bytes(20, 0)});
  // TDRC's format flags 0x47 announce grouping, encryption, unsynchronisation and a data length
  // indicator, which the standard lays out as group byte 7, method 9, and sync-safe length 5
  // before the five data bytes. TPE1's flag 0x02 marks its FF 00 E0 body as unsynchronised.
  const Bytes frames4 = Cat({Frame(4, "TIT2", B({3, 0xC3, 0xA9, 0})),
                             Frame(4, "TDRC", Cat({B({7, 9}), SyncSafe32(5), B({0, '2', '0', '1', '1'})}), 0x60, 0x47),
                             Frame(4, "TPE1", B({0xFF, 0x00, 0xE0}), 0, 0x02)});
  // The same extended header as in the read test: sync-safe size 15, one flag byte 0x70, then the
  // update, CRC (5 bytes) and restriction data.
  const Bytes ext4 = Cat({SyncSafe32(15), B({1, 0x70, 0, 5, 1, 2, 3, 4, 5, 1, 0x42})});
  // Version 2.4 frames of other writers: plain 32-bit sizes, and extra bytes
  // announced by the flags that do not fit.
  const Bytes long_text = Cat({B({0}), Bytes(299, 'l')});
  // The TXXX size 300 is written as plain bytes 00 00 01 2C, which a sync-safe reading takes as
  // 1*128+44 = 172. TIT3's flags 0x41 ask for grouping and a length indicator, which its 2-byte
  // body cannot hold.
  const Bytes frames4_plain_sizes = Cat({B("TXXX"), BigEndian32(300), B({0, 0}), long_text,
                                         Frame(4, "TIT3", B({0, 'a'}), 0, 0x41), Frame(4, "TPE2", B({0, 'b'})), Bytes(12, 0)});
  const Bytes tag3 = Tag(3, 0, frames3);
  // The 9-byte data chunk has an odd size, so the id3 chunk comes after a pad byte.
  const Bytes wav_chunks = Cat({Chunk("fmt ", Bytes(16, 1)), Chunk("data", Bytes(9, 2)), Chunk("id3 ", tag3)});
  return {tag3,
          Tag(3, 0xC0, Cat({B({0, 0, 0, 6, 0, 0, 0, 0, 0, 0}), frames3})),
          Tag(3, 0x80, Unsynchronise(frames3)),
          Tag(4, 0x40, Cat({ext4, frames4})),
          Tag(4, 0x80, frames4),
          Tag(4, 0, frames4_plain_sizes),
          Tag(2, 0, Cat({Frame22("TT2", B({0, 'a'})), Frame22("PIC", pic), Frame22("COM", B({0, 'e', 'n', 'g', 0, 'c'})),
                         Frame22("TCP", B({0, '1'}))})),
          Form("RIFF", "WAVE", wav_chunks),
          Form("RIFF", "WAVE", Cat({Chunk("ID3 ", tag3), Chunk("data", Bytes(9, 2))}))};
}

// Applies 1 to 6 random edits of five kinds: flip one bit, set a byte to a boundary value,
// truncate, insert a random byte, or overwrite four bytes with 0xFF. pick(n) is uniform over
// 0..n-1 and returns 0 for n == 0, so insertion still works on empty input.
void Mutate(Bytes& bytes, std::mt19937& rng) {
  auto pick = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  static const uint8_t kInteresting[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE, 0x20, 0xE0};
  const int edits = 1 + static_cast<int>(pick(6));
  for (int e = 0; e < edits; ++e) {
    switch (pick(5)) {
      case 0:
        if (!bytes.empty()) bytes[pick(bytes.size())] ^= static_cast<uint8_t>(1 << pick(8));
        break;
      case 1:
        if (!bytes.empty()) bytes[pick(bytes.size())] = kInteresting[pick(sizeof kInteresting)];
        break;
      case 2:
        // The new length is in 0..size-1, so the input always gets shorter and can end up empty.
        if (!bytes.empty()) bytes.resize(pick(bytes.size()));
        break;
      case 3:
        // There are size+1 insertion points, so the byte can also be appended at the end.
        bytes.insert(bytes.begin() + static_cast<long>(pick(bytes.size() + 1)), static_cast<uint8_t>(pick(256)));
        break;
      case 4:  // a run of 0xFF over a size field or anything else
        // The start is in 0..size-5, so all four written bytes stay inside the buffer; with size
        // 10, the start is at most 5.
        if (bytes.size() > 4) std::fill_n(bytes.begin() + static_cast<long>(pick(bytes.size() - 4)), 4, 0xFF);
        break;
    }
  }
}

// LoadSaveLoadFault returns an empty string when load, save and reload agree. A failed ASSERT only
// returns from this helper, so callers check HasFatalFailure themselves.
void CheckOne(const Bytes& input) { ASSERT_EQ(LoadSaveLoadFault(input), ""); }

TEST(ID3v2Fuzz, MutatedTagsLoadAndSaveConsistently) {
  // A fixed seed makes every mutated input reproducible from its iteration number.
  std::mt19937 rng(20261211);
  const std::vector<Bytes> seeds = Seeds();
  // The unmutated seeds run first, so a failure here points at a seed and not at a mutation.
  for (const Bytes& seed : seeds) CheckOne(seed);
  for (int i = 0; i < 30000; ++i) {
    // Each mutation starts from a fresh copy, and the seeds are used in turn, so each one is
    // mutated about 30000/9 times.
    Bytes input = seeds[static_cast<size_t>(i) % seeds.size()];
    Mutate(input, rng);
    CheckOne(input);
    // Stops at the first fatal failure and reports the iteration, so the failing input can be
    // rebuilt from the same seed.
    if (HasFatalFailure()) {
      ADD_FAILURE() << "iteration " << i;
      return;
    }
  }
}

TEST(ID3v2Fuzz, RandomBytesBehindASignature) {
  std::mt19937 rng(7);
  for (int i = 0; i < 5000; ++i) {
    // Builds a valid-looking header: "ID3", major version cycling through 2, 3 and 4, revision 0,
    // random upper four flag bits, and a sync-safe size of 0 to 399. The body is up to 299 random
    // bytes with a 'T' at every fifth position, so bytes that look like frame IDs turn up often.
    Bytes input = Cat({B("ID3"), B({2 + i % 3, 0, static_cast<int>(rng() & 0xF0)}), SyncSafe32(rng() % 400)});
    const size_t length = rng() % 300;
    for (size_t k = 0; k < length; ++k) input.push_back(static_cast<uint8_t>(k % 5 == 0 ? 'T' : rng()));
    CheckOne(input);
    if (HasFatalFailure()) return;
  }
}

// Bodies as the setters write them, mutated, through every getter.
TEST(ID3v2Fuzz, GettersOnMutatedBodies) {
  // Each frame body is written by its setter, so the mutations start from the layout each getter
  // expects.
  TID3v2Tag source;
  const TLanguageID eng = StringToLanguageID(u"eng");
  source.SetUnicodeText(u"TIT2", u"t\u00E9xt");
  source.SetUTF8Text(u"TIT3", u"\u00E9\u65E5");
  source.SetUnicodeTextMultiple(u"TCOM", {u"a", u"b"});
  source.SetUnicodeComment(u"COMM", u"comment", eng, u"desc");
  source.SetContent(u"USLT", u"lyrics", eng, u"d");
  TMemoryStream jpeg(Bytes(40, 0xD8));
  source.SetUnicodeCoverPictureFromStream(u"APIC", u"Cover", jpeg, u"image/jpeg", 3);
  source.SetUnicodeUserDefinedURLLink(u"WXXX", u"http://x", u"d");
  source.SetUnicodeUserDefinedTextInformationMultiple(u"TXXX", u"k", {u"v", u"w"});
  source.SetUFID(u"UFID", u"owner", u"id");
  source.SetPopularimeter(source.AddFrame(u"POPM"), u"e@x", 5, 9);
  source.SetTime(u"TDRC", 40606.5);
  source.SetUnicodeListFrame(u"TIPL", {u"a=b"});
  source.SetSEBR(u"SEBR", u"~128");
  source.SetSampleCache(source.AddFrame(u"SESC"), Bytes(64, 7), 2);
  source.SetSEFC(source.AddFrame(u"SEFC"), 12);
  std::mt19937 rng(5);
  for (int round = 0; round < 400; ++round) {
    // The tag is copied from the source in every round, so mutations do not pile up across rounds.
    TID3v2Tag tag;
    tag.Assign(source);
    for (auto& frame : tag.Frames) {
      // Only the frame bodies are mutated. The frame list and IDs stay intact, so each getter is
      // reached with a damaged body.
      Bytes body = Body(*frame);
      Mutate(body, rng);
      frame->Stream.Assign(body);
    }
    RunGetters(tag);
  }
}

// ID3v1 tags and Lyrics3 blocks with damaged digits, markers and lengths.
TEST(ID3v2Fuzz, MutatedLyricsAndId3v1) {
  TID3v1Tag writer;
  writer.Title = u"Title";
  writer.Album = u"Album";
  writer.SetLyrics(u"la la");
  writer.AddLyricsFrame(u"EAL")->Data = u"x";
  TMemoryStream seed(B(std::string(300, 'a')));
  writer.LyricsTagSaveToStream(seed);
  // Seeking to the end makes the ID3v1 tag follow the lyrics block instead of overwriting it.
  seed.Seek(seed.Size());
  writer.SaveToStream(seed);
  const auto load = [](TMemoryStream& stream, TID3v1Tag& tag) {
    // The ID3v1 tag is read from the last 128 bytes. The max with 0 keeps the seek valid when
    // truncation leaves fewer than 128 bytes.
    stream.Seek(std::max<int64_t>(0, stream.Size() - 128));
    tag.LoadFromStream(stream);
    return tag.LoadLyricsTag(stream);
  };
  {
    // The undamaged seed reads back whole, so the damaged ones below start from a tag
    // that loads.
    TMemoryStream stream(seed.Bytes());
    TID3v1Tag tag;
    ASSERT_EQ(load(stream, tag), ID3v1Result::Success);
    EXPECT_EQ(tag.Title, u"Title");
    EXPECT_EQ(tag.Album, u"Album");
    EXPECT_EQ(tag.GetLyrics(), u"la la");
    ASSERT_NE(tag.FindLyricsFrame(u"EAL"), nullptr);
    // The expected EAL data is the album title, not the "x" set on the writer's frame.
    EXPECT_EQ(tag.FindLyricsFrame(u"EAL")->Data, u"Album");
  }
  std::mt19937 rng(11);
  int with_lyrics = 0;
  for (int i = 0; i < 3000; ++i) {
    Bytes bytes = seed.Bytes();
    Mutate(bytes, rng);
    TMemoryStream stream(bytes);
    TID3v1Tag tag;
    if (load(stream, tag) == ID3v1Result::Success) ++with_lyrics;
    // No lyrics frame may hold more data than the whole input, so a length field read from damaged
    // digits cannot make the reader run past the bytes.
    for (const auto& frame : tag.LyricsFrames) ASSERT_LE(frame->Data.size(), bytes.size());
    // Saving after a damaged load must not crash, whatever was left in the frame list.
    tag.LyricsTagSaveToStream(stream);
  }
  // Most damage falls outside the block (in the audio before it): those still load.
  EXPECT_GT(with_lyrics, 300);
}

// Container files with damaged chunk lists: a save either refuses or leaves a
// file from which the saved tag loads again.
TEST(ID3v2Fuzz, SavingIntoDamagedContainers) {
  qm::test::TempDir dir;
  std::mt19937 rng(99);
  // The last seed is a WAVE file with an "ID3 " chunk in front of a 9-byte data chunk.
  const Bytes wav = Seeds().back();
  TID3v2Tag tag;
  AddFrameWithBody(tag, "TIT2", B({0, 'f', 'u', 'z', 'z'}));
  // Sixteen bytes of padding keep the saved tag small, so it often fits the existing chunk.
  tag.PaddingToWrite = 16;
  for (int i = 0; i < 400; ++i) {
    Bytes file = wav;
    Mutate(file, rng);
    const auto path = dir / "f.wav";
    qm::test::WriteFile(path, Str(file));
    const int32_t rc = tag.SaveToFile(path);
    // A refusal is an accepted outcome. Only a save that reports success must leave a loadable
    // file.
    if (rc != 0) continue;
    TID3v2Tag loaded;
    // After a successful save, the file must hold exactly the one frame that was saved, with its
    // body unchanged.
    ASSERT_EQ(loaded.LoadFromFile(path), 0) << "mutation " << i << " saved with success";
    ASSERT_EQ(loaded.FrameCount, 1) << i;
    EXPECT_EQ(Body(*loaded.Frames[0]), B({0, 'f', 'u', 'z', 'z'})) << i;
  }
}

}  // namespace
}  // namespace qm::tags::test
