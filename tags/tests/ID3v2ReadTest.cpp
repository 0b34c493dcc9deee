// Reading tags from byte fixtures: versions, odd frames, extended headers and
// container chunks.
#include <gtest/gtest.h>

#include "tags/tests/TagTestUtil.h"

namespace qm::tags::test {
namespace {

using Strings = std::vector<std::string>;

// Two frames, 100 zero bytes of padding, then "audio" outside the tag. t.Size must equal the whole
// tag, header included, and nothing of the audio. The frame's Size is its body length, 2.
TEST(ID3v2Read, Version23FramesAndPadding) {
  const Bytes tag = Tag(3, 0, Cat({Frame(3, "TIT2", B({0, 'a'})), Frame(3, "TPE1", B({0, 'b'})), Bytes(100, 0)}));
  TID3v2Tag t;
  ASSERT_EQ(LoadBytes(t, Cat({tag, B("audio")})), 0);
  EXPECT_TRUE(t.Loaded);
  EXPECT_EQ(Ids(t), (Strings{"TIT2", "TPE1"}));
  EXPECT_EQ(Body(*t.Frames[1]), B({0, 'b'}));
  EXPECT_EQ(t.Frames[1]->Size, 2u);
  EXPECT_EQ(t.Size, tag.size());
  EXPECT_EQ(t.MajorVersion, 3);
}

// No signature or empty input gives 1. Major versions 5 and 1 give 8, yet MajorVersion keeps the
// byte that was read. A signature with a cut-off header gives 65535 and leaves the default 3. In
// every case nothing is loaded.
TEST(ID3v2Read, ResultCodesOfTheHeader) {
  struct Case { Bytes bytes; int32_t result; int major; };
  const Case cases[] = {
      {B("no tag here"), 1, 3},
      {Bytes{}, 1, 3},
      {Cat({B("ID3"), B({5, 0, 0, 0, 0, 0, 0})}), 8, 5},
      {Cat({B("ID3"), B({1, 0, 0, 0, 0, 0, 0})}), 8, 1},
      {B("ID3"), 65535, 3},
      {Cat({B("ID3"), B({3, 0, 0, 0})}), 65535, 3},
  };
  for (const Case& c : cases) {
    TID3v2Tag t;
    EXPECT_EQ(LoadBytes(t, c.bytes), c.result) << Str(c.bytes);
    EXPECT_EQ(t.MajorVersion, c.major);
    EXPECT_EQ(t.FrameCount, 0);
    EXPECT_FALSE(t.Loaded);
  }
}

// Version 2.2 three-letter IDs map to their four-letter forms. The unknown XYZ is kept with a zero
// fourth byte, and PIC is rebuilt as an APIC body.
TEST(ID3v2Read, Version22IdentifiersAndPictureConversion) {
  const Bytes pic = Cat({B({0}), B("JPG"), B({3}), B("desc"), B({0}), B({0xFF, 0xD8, 0xFF, 0x00})});
  const Bytes body = Cat({Frame22("TT2", B({0, 'T'})), Frame22("TP1", B({0, 'P'})),
                          Frame22("PIC", pic), Frame22("XYZ", B("odd")), Bytes(10, 0)});
  TID3v2Tag t;
  ASSERT_EQ(LoadBytes(t, Tag(2, 0, body)), 0);
  EXPECT_EQ(Ids(t), (Strings{"TIT2", "TPE1", "APIC", "XYZ"}));
  EXPECT_EQ(t.Frames[3]->ID, (TFrameID{'X', 'Y', 'Z', 0}));
  EXPECT_EQ(t.MajorVersion, 2);
  // Expected APIC layout: encoding 1, MIME "image/jpeg" with its terminator, picture type 3,
  // byte-order mark FF FE, "desc" in UTF-16LE with a two-byte terminator, then the picture bytes
  // unchanged.
  const Bytes expected = Cat({B({1}), B("image/jpeg"), B({0, 3, 0xFF, 0xFE}),
                              B({'d', 0, 'e', 0, 's', 0, 'c', 0, 0, 0}), B({0xFF, 0xD8, 0xFF, 0x00})});
  EXPECT_EQ(Body(*t.Frames[2]), expected);
  // The unconverted frame holds data that version 2.3 cannot: the save refuses
  // rather than drop it. Without it the tag is saved as version 2.3.
  int32_t rc = 0;
  // SaveBytes returns nothing and sets rc to NotSupportedVersion while the XYZ frame is present.
  EXPECT_TRUE(SaveBytes(t, 0, &rc).empty());
  EXPECT_EQ(rc, ID3v2Result::NotSupportedVersion);
  ASSERT_TRUE(t.DeleteFrame(3));
  const Bytes out = SaveBytes(t, 0);
  TID3v2Tag again;
  ASSERT_EQ(LoadBytes(again, out), 0);
  EXPECT_EQ(again.MajorVersion, 3);
  EXPECT_EQ(Ids(again), (Strings{"TIT2", "TPE1", "APIC"}));
}

// Six version 2.2 IDs map to newer four-letter forms, and the mapping survives a save and reload.
TEST(ID3v2Read, Version22IdentifiersOfAWidespreadPlayer) {
  const std::pair<std::string, std::string> ids[] = {{"TCP", "TCMP"}, {"TS2", "TSO2"}, {"TSA", "TSOA"},
                                                     {"TSC", "TSOC"}, {"TSP", "TSOP"}, {"TST", "TSOT"}};
  Bytes frames;
  Strings expected;
  for (const auto& [old_id, new_id] : ids) {
    frames = Cat({frames, Frame22(old_id, Cat({B({0}), B(old_id)}))});
    expected.push_back(new_id);
  }
  TID3v2Tag t;
  ASSERT_EQ(LoadBytes(t, Tag(2, 0, frames)), 0);
  EXPECT_EQ(Ids(t), expected);
  // The TSOP body is encoding byte 0 followed by the old ID, so its text reads back as "TSP".
  EXPECT_EQ(t.GetUnicodeText(u"TSOP"), u"TSP");
  TID3v2Tag again;
  ASSERT_EQ(LoadBytes(again, SaveBytes(t, 0)), 0);
  EXPECT_EQ(Ids(again), expected);
}

// Each PIC is converted to APIC with encoding 1. "png", "Gif" and "bmp" become image MIME types
// regardless of case, and the unknown "ti" becomes "TI". Each description ends up in UTF-16LE:
// UTF-16 with a BOM, big-endian 00 'y', UTF-8 C3 A9 and Latin-1 E9 all come out as little-endian
// units.
TEST(ID3v2Read, PictureFormatsAndDescriptionEncodings) {
  struct Case { Bytes pic; std::string mime; Bytes description; };
  const Case cases[] = {
      {Cat({B({1}), B("png"), B({0, 0xFF, 0xFE, 'x', 0, 0, 0}), B("P")}), "image/png", B({'x', 0})},
      {Cat({B({2}), B("Gif"), B({0, 0, 'y', 0, 0}), B("P")}), "image/gif", B({'y', 0})},
      {Cat({B({3}), B("bmp"), B({0, 0xC3, 0xA9, 0}), B("P")}), "image/bmp", B({0xE9, 0})},
      {Cat({B({0}), B({'t', 'i', 0}), B({0, 0xE9, 0}), B("P")}), "TI", B({0xE9, 0})},
  };
  for (const Case& c : cases) {
    TID3v2Tag t;
    ASSERT_EQ(LoadBytes(t, Tag(2, 0, Frame22("PIC", c.pic))), 0);
    const Bytes expected = Cat({B({1}), B(c.mime), B({0, 0, 0xFF, 0xFE}), c.description, B({0, 0}), B("P")});
    EXPECT_EQ(Body(*t.Frames[0]), expected) << c.mime;
  }
}

// The zero-size frame and the oversized frame are both kept with empty bodies. Loading goes on
// past the oversized frame's header, so TPE1 is still read.
TEST(ID3v2Read, OddFramesKeepTheLoopGoing) {
  // A frame of size 0, then one whose size exceeds the tag, then a good one.
  const Bytes body = Cat({Frame(3, "TIT1", Bytes{}), B("TIT2"), BigEndian32(100000), B({0, 0}),
                          Frame(3, "TPE1", B({0, 'p'}))});
  TID3v2Tag t;
  ASSERT_EQ(LoadBytes(t, Tag(3, 0, body)), 0);
  EXPECT_EQ(Ids(t), (Strings{"TIT1", "TIT2", "TPE1"}));
  EXPECT_EQ(t.Frames[0]->Stream.Size(), 0);
  EXPECT_EQ(t.Frames[1]->Stream.Size(), 0);
  EXPECT_EQ(Body(*t.Frames[2]), B({0, 'p'}));
}

// Four garbage bytes between frames are stepped over and TPE1 is read. With eight, loading stops
// after TIT2 but still returns 0.
TEST(ID3v2Read, GarbageGetsOneSecondChance) {
  const Bytes one_skip = Cat({Frame(3, "TIT2", B("a")), B("junk"), Frame(3, "TPE1", B("b"))});
  const Bytes two_skips = Cat({Frame(3, "TIT2", B("a")), B("junkjunk"), Frame(3, "TPE1", B("b"))});
  TID3v2Tag t;
  ASSERT_EQ(LoadBytes(t, Tag(3, 0, one_skip)), 0);
  EXPECT_EQ(Ids(t), (Strings{"TIT2", "TPE1"}));
  ASSERT_EQ(LoadBytes(t, Tag(3, 0, two_skips)), 0);
  EXPECT_EQ(Ids(t), (Strings{"TIT2"}));
}

TEST(ID3v2Read, TruncatedTagKeepsWhatItHolds) {
  const Bytes full = Tag(3, 0, Cat({Frame(3, "TIT2", B("title")), Frame(3, "TPE1", B("artist"))}));
  // Each cut from the end of the header up to one byte short still loads. No body exceeds 6 bytes,
  // the length of "artist", so nothing comes from outside the data.
  for (size_t cut = 10; cut < full.size(); ++cut) {
    TID3v2Tag t;
    ASSERT_EQ(LoadBytes(t, Bytes(full.begin(), full.begin() + cut)), 0) << cut;
    for (const auto& f : t.Frames) EXPECT_LE(f->Stream.Size(), 6);
  }
  TID3v2Tag t;
  // With only the last byte missing, TIT2 is whole and TPE1 is kept with an empty body because its
  // body is incomplete.
  LoadBytes(t, Bytes(full.begin(), full.end() - 1));
  EXPECT_EQ(Ids(t), (Strings{"TIT2", "TPE1"}));
  EXPECT_EQ(Body(*t.Frames[0]), B("title"));
  EXPECT_EQ(t.Frames[1]->Stream.Size(), 0);
}

TEST(ID3v2Read, ExtendedHeaders) {
  // Version 2.3 with CRC: size 10, flags 80 00, padding size, CRC.
  const Bytes ext3 = Cat({B({0, 0, 0, 10, 0x80, 0x00}), B({0, 0, 0, 0}), B({1, 2, 3, 4})});
  TID3v2Tag t;
  ASSERT_EQ(LoadBytes(t, Tag(3, 0x40, Cat({ext3, Frame(3, "TIT2", B("a"))}))), 0);
  EXPECT_TRUE(t.ExtendedHeader);
  EXPECT_TRUE(t.ExtendedHeader3->CRCPresent);
  EXPECT_EQ(t.ExtendedHeader3->Size, 10u);
  // Data holds the eight bytes after size and flags: the padding size and the CRC.
  EXPECT_EQ(t.ExtendedHeader3->Data.Bytes(), B({0, 0, 0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(Ids(t), (Strings{"TIT2"}));

  // Version 2.4 with update, CRC and restrictions flags.
  const Bytes ext4 = Cat({SyncSafe32(15), B({1, 0x70}), B({0}), B({5, 1, 2, 3, 4, 5}), B({1, 0x42})});
  ASSERT_EQ(LoadBytes(t, Tag(4, 0x40, Cat({ext4, Frame(4, "TIT2", B("a"))}))), 0);
  EXPECT_TRUE(t.ExtendedHeader4->TagIsAnUpdate && t.ExtendedHeader4->CRCPresent &&
              t.ExtendedHeader4->TagRestrictions);
  EXPECT_EQ(t.ExtendedHeader4->ExtendedFlagsDataSize, 9u);
  EXPECT_EQ(t.ExtendedHeader4->ExtendedFlagsData, B({0, 5, 1, 2, 3, 4, 5, 1, 0x42}));
  EXPECT_EQ(Ids(t), (Strings{"TIT2"}));

  // The flag is set but the frames start right away.
  ASSERT_EQ(LoadBytes(t, Tag(3, 0x40, Cat({Frame(3, "TIT2", B("a")), Frame(3, "TPE1", B("b"))}))), 0);
  EXPECT_FALSE(t.ExtendedHeader);
  EXPECT_EQ(Ids(t), (Strings{"TIT2", "TPE1"}));

  // An extended header that claims more than the stream holds.
  ASSERT_EQ(LoadBytes(t, Tag(3, 0x40, B({0x7F, 0x7F, 0x7F, 0x7F, 0, 0, 1}))), 0);
  EXPECT_EQ(t.FrameCount, 0);
}

// In version 2.3, flag 0x80 marks compression, and the body starts with the 4-byte decompressed
// size. The frame's Size counts only the packed bytes after those 4 bytes.
TEST(ID3v2Read, CompressedFrameOfVersion23) {
  TID3v2Frame source;
  source.Stream.Assign(B(std::string(200, 'z')));
  ASSERT_TRUE(source.Compress());
  const Bytes packed = Body(source);
  // The decompressed size is a plain 32-bit number in version 2.3.
  const Bytes tag = Tag(3, 0, Frame(3, "TIT2", Cat({BigEndian32(200), packed}), 0, 0x80));
  TID3v2Tag t;
  ASSERT_EQ(LoadBytes(t, tag), 0);
  TID3v2Frame& f = *t.Frames[0];
  EXPECT_EQ(f.Size, packed.size());
  EXPECT_TRUE(f.Compressed && f.DataLengthIndicator);
  EXPECT_EQ(f.DataLengthIndicatorValue, 200u);
  EXPECT_EQ(Body(f), packed);
  // Saved unchanged, the size stays 200.
  EXPECT_EQ(SaveBytes(t, 0), tag);
  ASSERT_TRUE(f.DeCompress());
  EXPECT_EQ(Body(f), B(std::string(200, 'z')));
  // A compressed frame too short for its decompressed size stays empty.
  ASSERT_EQ(LoadBytes(t, Tag(3, 0, Frame(3, "TIT2", B({0, 0}), 0, 0x80))), 0);
  EXPECT_EQ(t.Frames[0]->Stream.Size(), 0);
}

TEST(ID3v2Read, UnsynchronisedTagMarksFrames) {
  TID3v2Tag t;
  // Version 2.3: the frame size counts the body without unsynchronisation.
  ASSERT_EQ(LoadBytes(t, Tag(3, 0x80, Cat({B("TIT2"), BigEndian32(2), B({0, 0, 0xFF, 0x00, 0xE0})}))), 0);
  EXPECT_TRUE(t.Unsynchronised);
  EXPECT_TRUE(t.Frames[0]->Unsynchronised);
  ASSERT_TRUE(t.RemoveUnsynchronisationOnAllFrames());
  EXPECT_EQ(Body(*t.Frames[0]), B({0xFF, 0xE0}));
  // Version 2.4: the frame's own flag.
  ASSERT_EQ(LoadBytes(t, Tag(4, 0, Cat({Frame(4, "TIT2", B({1}), 0, 0x02), Frame(4, "TPE1", B({1}))}))), 0);
  EXPECT_TRUE(t.Frames[0]->Unsynchronised);
  EXPECT_FALSE(t.Frames[1]->Unsynchronised);
}

TEST(ID3v2Read, Version23UnsynchronisationCoversTheWholeTag) {
  // FF 00 pairs in the extended header, a frame size (255) and a byte-order mark.
  const Bytes ext3 = B({0, 0, 0, 6, 0, 0, 0, 0, 0, 0xFF});
  const Bytes title = B({1, 0xFF, 0xFE, 'a', 0, 0, 0});
  const Bytes comment = Cat({B({0}), B("eng"), B({0}), Bytes(250, 'c')});
  const Bytes frames = Cat({Frame(3, "TIT2", title), Frame(3, "COMM", comment), Frame(3, "TPE1", B({0, 'p'}))});
  TMemoryStream plain(Cat({ext3, frames})), raw;
  ASSERT_TRUE(ApplyUnsynchronisationToStream(plain, raw, plain.Size()));
  TID3v2Tag t;
  ASSERT_EQ(LoadBytes(t, Tag(3, 0xC0, raw.Bytes())), 0);
  EXPECT_EQ(Ids(t), (Strings{"TIT2", "COMM", "TPE1"}));
  // The extended header's data is held with the inserted bytes removed.
  EXPECT_EQ(t.ExtendedHeader3->Data.Bytes(), B({0, 0, 0, 0xFF}));
  // Bodies are held unsynchronised, as the frames' flag says.
  EXPECT_EQ(Body(*t.Frames[0]), B({1, 0xFF, 0x00, 0xFE, 'a', 0, 0, 0}));
  EXPECT_TRUE(t.Frames[0]->Unsynchronised);
  // Saved unchanged: the whole frame area unsynchronised, sizes without it.
  TMemoryStream plain_frames(frames), raw_frames;
  ASSERT_TRUE(ApplyUnsynchronisationToStream(plain_frames, raw_frames, plain_frames.Size()));
  // The expected save drops the extended header: flag 0x80 instead of the 0xC0 the input had.
  EXPECT_EQ(SaveBytes(t, 0), Tag(3, 0x80, raw_frames.Bytes()));
  ASSERT_TRUE(t.RemoveUnsynchronisationOnAllFrames());
  EXPECT_EQ(Body(*t.Frames[0]), title);
  EXPECT_EQ(Body(*t.Frames[1]), comment);
  EXPECT_EQ(t.GetUnicodeText(u"TIT2"), u"a");
}

// Version 2.4 sizes are sync-safe, but some writers store plain numbers. The cases set the two
// readings side by side next to a following frame, padding or the end of the tag. The expected IDs
// and body sizes (300 or 200) show which reading has to win. 200 is C8, whose top bit no sync-safe
// byte can carry.
TEST(ID3v2Read, Version24SizesWrittenAsPlainNumbers) {
  const Bytes long_body = Cat({B({0}), Bytes(299, 'x')});  // 300 bytes: sync-safe 00 00 02 2C, plain 00 00 01 2C
  const Bytes plain_size = Cat({B("TXXX"), BigEndian32(300), B({0, 0}), long_body});
  const Bytes top_bit = Cat({B("COMM"), BigEndian32(200), B({0, 0}), Cat({B({0}), Bytes(199, 'c')})});
  struct Case { std::string name; Bytes frames; Strings ids; size_t long_size; };
  const Case cases[] = {
      {"plain size, a frame follows", Cat({plain_size, Frame(4, "TPE1", B({0, 'p'}))}), {"TXXX", "TPE1"}, 300},
      {"plain size, padding follows", Cat({Frame(4, "TPE1", B({0, 'p'})), plain_size, Bytes(40, 0)}), {"TPE1", "TXXX"}, 300},
      {"plain size ends the tag", plain_size, {"TXXX"}, 300},
      {"size byte with its top bit", Cat({top_bit, Frame(4, "TPE1", B({0, 'p'}))}), {"COMM", "TPE1"}, 200},
      // A true sync-safe size followed by padding whose end the plain reading would hit.
      {"sync-safe size, padding follows", Cat({Frame(4, "TXXX", long_body), Bytes(256, 0)}), {"TXXX"}, 300},
      {"sync-safe size, a frame follows", Cat({Frame(4, "TXXX", long_body), Frame(4, "TPE1", B({0, 'p'}))}),
       {"TXXX", "TPE1"}, 300},
  };
  for (const Case& c : cases) {
    TID3v2Tag t;
    ASSERT_EQ(LoadBytes(t, Tag(4, 0, c.frames)), 0) << c.name;
    EXPECT_EQ(Ids(t), c.ids) << c.name;
    for (const auto& f : t.Frames) {
      if (Id(*f) != "TPE1") {
        EXPECT_EQ(f->Stream.Size(), static_cast<int64_t>(c.long_size)) << c.name;
      }
    }
  }
}

// Each frame's flags announce extra header bytes its body is too short for. Compression or a
// length indicator needs 4 bytes; encryption plus grouping needs 2. The frame is kept empty, the
// next frames still load, and the save leaves out the empty frame with result 0.
TEST(ID3v2Read, ExtrasThatDoNotFitSkipTheFrameWhole) {
  struct Case { std::string name; int version; Bytes frame; };
  const Case cases[] = {
      {"2.3 decompressed size", 3, Frame(3, "TIT2", B({0, 'a'}), 0, 0x80)},
      {"2.3 encryption and group", 3, Frame(3, "TIT2", B({1}), 0, 0x60)},
      {"2.4 data length indicator", 4, Frame(4, "TIT2", B({0, 'a', 'b'}), 0, 0x01)},
      {"2.4 group and encryption", 4, Frame(4, "TIT2", B({1}), 0, 0x44)},
  };
  for (const Case& c : cases) {
    const Bytes next = Frame(c.version, "TPE1", B({0, 'p'}));
    TID3v2Tag t;
    ASSERT_EQ(LoadBytes(t, Tag(c.version, 0, Cat({c.frame, next, Frame(c.version, "TALB", B({0, 'l'}))}))), 0) << c.name;
    EXPECT_EQ(Ids(t), (Strings{"TIT2", "TPE1", "TALB"})) << c.name;
    EXPECT_EQ(t.Frames[0]->Stream.Size(), 0) << c.name;
    int32_t rc = -1;
    const Bytes saved = SaveBytes(t, 0, &rc);
    EXPECT_EQ(rc, 0) << c.name;
    EXPECT_EQ(saved, Tag(c.version, 0, Cat({next, Frame(c.version, "TALB", B({0, 'l'}))}))) << c.name;
  }
}

// Loading starts at the stream's current position, so the tag is found after the six prefix bytes.
TEST(ID3v2Read, ReadsFromTheStreamPosition) {
  TMemoryStream stream(Cat({B("prefix"), Tag(3, 0, Frame(3, "TIT2", B("a")))}));
  stream.Seek(6);
  TID3v2Tag t;
  ASSERT_EQ(t.LoadFromStream(stream), 0);
  EXPECT_EQ(t.FrameCount, 1);
}

// WAVE accepts "id3 " or "ID3 ", skips an empty chunk, and uses the first tag chunk of either
// spelling. AIFF is big-endian and finds only "ID3 ". RF64 marks the data size FFFFFFFF, and the
// ds64 chunk gives the real size, 4, so the chunk after data can be found.
TEST(ID3v2Read, ContainerChunks) {
  const Bytes tag = Tag(3, 0, Frame(3, "TIT2", B({0, 'w'})));
  const Bytes other_tag = Tag(3, 0, Frame(3, "TPE1", B({0, 'o'})));
  struct Case { std::string name; Bytes file; int32_t result; };
  const Bytes fmt = Chunk("fmt ", Bytes(16, 1));
  const Bytes odd_data = Chunk("data", Bytes(7, 0x55));
  // The ds64 layout: 8-byte RIFF size, 8-byte data size (4), 8-byte sample count, 4-byte table
  // length 0.
  Bytes ds64 = Cat({B("ds64"), LittleEndian32(28), Bytes(8, 0), LittleEndian32(4), LittleEndian32(0), Bytes(8, 0), LittleEndian32(0)});
  const Bytes rf64_data = Cat({B("data"), LittleEndian32(0xFFFFFFFF), Bytes(4, 0x11)});
  const Case cases[] = {
      {"wav", Form("RIFF", "WAVE", Cat({fmt, odd_data, Chunk("id3 ", tag)})), 0},
      {"wav, empty id3 chunk first", Form("RIFF", "WAVE", Cat({fmt, Chunk("id3 ", {}), Chunk("id3 ", tag)})), 0},
      {"wav, upper-case chunk", Form("RIFF", "WAVE", Cat({fmt, Chunk("ID3 ", tag)})), 0},
      {"wav, the first spelling wins", Form("RIFF", "WAVE", Cat({Chunk("ID3 ", tag), Chunk("id3 ", other_tag)})), 0},
      {"wav, the first spelling wins again", Form("RIFF", "WAVE", Cat({Chunk("id3 ", tag), Chunk("ID3 ", other_tag)})), 0},
      {"wav without tag", Form("RIFF", "WAVE", Cat({fmt, odd_data})), 1},
      {"wav chunk not a tag", Form("RIFF", "WAVE", Cat({fmt, Chunk("id3 ", B("nothing"))})), 1},
      {"riff not wave", Form("RIFF", "AVI ", Cat({fmt, Chunk("id3 ", tag)})), 1},
      {"aiff", Form("FORM", "AIFF", Cat({Chunk("COMM", Bytes(18, 0), true), Chunk("SSND", Bytes(9, 0), true), Chunk("ID3 ", tag, true)}), true), 0},
      {"aifc", Form("FORM", "AIFC", Chunk("ID3 ", tag, true), true), 0},
      {"aiff with little-endian id3", Form("FORM", "AIFF", Chunk("id3 ", tag, true), true), 1},
      {"rf64", Cat({B("RF64"), LittleEndian32(0xFFFFFFFF), B("WAVE"), ds64, rf64_data, Chunk("id3 ", tag)}), 0},
      {"chunk size beyond the file", Form("RIFF", "WAVE", Cat({fmt, B("data"), LittleEndian32(0xFFFFFFFF), Chunk("id3 ", tag)})), 1},
  };
  for (const Case& c : cases) {
    TID3v2Tag t;
    EXPECT_EQ(LoadBytes(t, c.file), c.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(Ids(t), (Strings{"TIT2"})) << c.name;
    }
  }
}

}  // namespace
}  // namespace qm::tags::test
