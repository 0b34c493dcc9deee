// Tags as other programs write them: unsynchronised version 2.3 tags, either
// UTF-16 byte-order mark, plain 32-bit frame sizes in version 2.4, frames
// whose extra bytes do not fit, "ID3 " chunks in WAVE files, version 2.2
// identifiers of a widespread player, compressed version 2.3 frames and
// version 2.4 footers. Each file is loaded and saved unchanged; mutagen and
// TagLib must then read the frames and texts that mutagen read before, and the
// audio stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "common/TextCodec.h"
#include "tags/tests/ExternalTools.h"
#include "tags/tests/TagTestUtil.h"

namespace qm::tags::test {
namespace {

using Strings = std::vector<std::string>;

Bytes U16(std::u16string_view text) {
  Bytes out;
  for (char16_t c : text) out.push_back(static_cast<uint8_t>(c & 0xFF)), out.push_back(static_cast<uint8_t>(c >> 8));
  return out;
}

Bytes Unsynchronise(const Bytes& bytes) {
  TMemoryStream in(bytes), out;
  EXPECT_TRUE(ApplyUnsynchronisationToStream(in, out, in.Size()));
  return out.Bytes();
}

Bytes Audio() {
  Bytes audio = B({0xFF, 0xFB, 0x90, 0x64});
  for (int i = 0; i < 400; ++i) audio.push_back(static_cast<uint8_t>(i * 7 % 251));
  return audio;
}

// What follows the tag at the start of an MPEG file, its 2.4 footer included.
Bytes AfterTag(const Bytes& file) {
  if (file.size() < 10) return {};
  const bool footer = file[3] == 4 && (file[5] & 0x10) != 0;
  const size_t end = SyncSafeToInt(file.data() + 6, 4) + (footer ? 20 : 10);
  return end <= file.size() ? Bytes(file.begin() + static_cast<long>(end), file.end()) : Bytes{};
}

// A tool's frame lines, without the version line, in a fixed order.
Strings FrameLines(const std::string& dump) {
  Strings lines;
  std::istringstream text(dump);
  for (std::string line; std::getline(text, line);) {
    if (line.rfind("version=", 0) != 0) lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

struct WildCase {
  std::string name;
  Bytes tag;  // the tag of an MP3 file, or the content of a WAVE file's tag chunk
  Strings ids;  // the frames loaded here
  std::u16string title;  // the TIT2 text, unsynchronisation removed
  bool wav = false;
  Bytes saved_holds = {};  // bytes the saved file must hold
};

Bytes Text(int encoding, const Bytes& text) { return Cat({B({encoding}), text}); }

WildCase UnsynchronisedVersion23() {
  // U+00FF in UTF-16 and a frame size of 255 hold FF 00 pairs; so does every
  // byte-order mark FF FE once unsynchronised.
  const Bytes plain = Cat({Frame(3, "TIT2", Text(1, Cat({B({0xFF, 0xFE}), U16(u"Été ÿ"), B({0, 0})}))),
                           Frame(3, "TXXX", Text(0, Cat({B("k"), B({0}), B(std::string(252, 'v'))}))),
                           Frame(3, "TPE1", Text(1, Cat({B({0xFF, 0xFE}), U16(u"Band"), B({0, 0})}))), Bytes(10, 0)});
  return {"unsynchronised 2.3", Tag(3, 0x80, Unsynchronise(plain)), {"TIT2", "TXXX", "TPE1"}, u"Été ÿ"};
}

WildCase ByteOrderMarks() {
  const Bytes big_endian = B({1, 0xFE, 0xFF, 0, 'T', 0, 0xEE, 0, 't', 0, 0});
  const Bytes one_per_value = Cat({B({1, 0xFF, 0xFE}), U16(u"A"), B({0, 0, 0xFE, 0xFF, 0, 'B', 0, 0})});
  return {"byte-order marks", Tag(4, 0, Cat({Frame(4, "TIT2", big_endian), Frame(4, "TPE1", one_per_value)})),
          {"TIT2", "TPE1"}, u"Tît"};
}

WildCase PlainSizesInVersion24() {
  // 300 and 288 read as sync-safe numbers are 172 and 160. The first frame is
  // followed by a frame, the last by padding.
  const Bytes txxx = Text(0, Cat({B("k"), B({0}), B(std::string(297, 'v'))}));
  const Bytes comm = Text(0, Cat({B("eng"), B({0}), B(std::string(283, 'c'))}));
  const Bytes frames = Cat({Frame(4, "TIT2", Text(0, B("T"))), B("TXXX"), BigEndian32(300), B({0, 0}), txxx,
                            Frame(4, "TPE1", Text(0, B("P"))), B("COMM"), BigEndian32(288), B({0, 0}), comm,
                            Bytes(50, 0)});
  return {"plain sizes in 2.4", Tag(4, 0, frames), {"TIT2", "TXXX", "TPE1", "COMM"}, u"T"};
}

WildCase ExtrasThatDoNotFit() {
  // A data length indicator announced in a frame of 2 bytes.
  const Bytes frames = Cat({Frame(4, "TIT2", Text(0, B("T"))), Frame(4, "TIT3", Text(0, B("x")), 0, 0x01),
                            Frame(4, "TPE1", Text(0, B("P"))), Frame(4, "TALB", Text(0, B("A")))});
  return {"extras that do not fit", Tag(4, 0, frames), {"TIT2", "TIT3", "TPE1", "TALB"}, u"T"};
}

WildCase UpperCaseWaveChunk() {
  const Bytes frames = Cat({Frame(3, "TIT2", Text(0, B("Wave"))), Frame(3, "TPE1", Text(0, B("P")))});
  return {"ID3 chunk in WAVE", Tag(3, 0, frames), {"TIT2", "TPE1"}, u"Wave", true};
}

WildCase PlayerIdentifiersOfVersion22() {
  Bytes frames = Frame22("TT2", Text(0, B("T")));
  for (const std::string id : {"TCP", "TS2", "TSA", "TSC", "TSP", "TST"}) {
    frames = Cat({frames, Frame22(id, Text(0, B(id)))});
  }
  return {"2.2 player identifiers", Tag(2, 0, frames), {"TIT2", "TCMP", "TSO2", "TSOA", "TSOC", "TSOP", "TSOT"}, u"T"};
}

WildCase CompressedVersion23() {
  TID3v2Frame packed;
  packed.Stream.Assign(Text(0, B(std::string(199, 'z'))));
  EXPECT_TRUE(packed.Compress());
  const Bytes talb = Frame(3, "TALB", Cat({BigEndian32(200), Body(packed)}), 0, 0x80);
  const Bytes header_and_size(talb.begin(), talb.begin() + 14);
  return {"compressed 2.3", Tag(3, 0, Cat({Frame(3, "TIT2", Text(0, B("T"))), talb})), {"TIT2", "TALB"}, u"T",
          false, header_and_size};
}

WildCase FooterOfVersion24() {
  const Bytes frames = Cat({Frame(4, "TIT2", Text(3, B("Füß"))), Frame(4, "TPE1", Text(0, B("P")))});
  const Bytes footer = Cat({B("3DI"), B({4, 0, 0x10}), SyncSafe32(static_cast<uint32_t>(frames.size()))});
  return {"2.4 footer", Cat({Tag(4, 0x10, frames), footer}), {"TIT2", "TPE1"}, u"Füß"};
}

Bytes WaveFile(const Bytes& tag) {
  const Bytes fmt = Cat({B({1, 0, 2, 0}), LittleEndian32(44100), LittleEndian32(176400), B({4, 0, 16, 0})});
  return Form("RIFF", "WAVE", Cat({Chunk("fmt ", fmt), Chunk("data", Audio()), Chunk("ID3 ", tag)}));
}

void LoadSaveAndCompare(const WildCase& c, const std::filesystem::path& dir) {
  const auto path = dir / (c.wav ? "wild.wav" : "wild.mp3");
  const Bytes original = c.wav ? WaveFile(c.tag) : Cat({c.tag, Audio()});
  qm::test::WriteFile(path, Str(original));
  const Strings before = FrameLines(MutagenDump(path));
  ASSERT_NE(std::find(before.begin(), before.end(), "TIT2 text=" + qm::text::EncodeUtf8(c.title)), before.end());

  TID3v2Tag tag;
  ASSERT_EQ(tag.LoadFromFile(path), 0);
  EXPECT_EQ(Ids(tag), c.ids);
  TID3v2Tag plain;
  plain.Assign(tag);
  ASSERT_TRUE(plain.RemoveUnsynchronisationOnAllFrames());
  EXPECT_EQ(plain.GetUnicodeText(u"TIT2"), c.title);

  ASSERT_EQ(tag.SaveToFile(path), 0);
  EXPECT_EQ(FrameLines(MutagenDump(path)), before);
  EXPECT_EQ(FrameLines(TagLibDump(path)), before);
  const Bytes saved = B(qm::test::ReadFile(path));
  if (!c.saved_holds.empty()) {
    EXPECT_NE(std::search(saved.begin(), saved.end(), c.saved_holds.begin(), c.saved_holds.end()), saved.end());
  }
  if (c.wav) {
    // Saved in place into the chunk that was found: nothing before it moved.
    const size_t chunk_data = original.size() - c.tag.size() - c.tag.size() % 2;
    ASSERT_EQ(saved.size(), original.size());
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + static_cast<long>(chunk_data)),
              Bytes(original.begin(), original.begin() + static_cast<long>(chunk_data)));
  } else {
    EXPECT_EQ(AfterTag(saved), Audio());
  }
}

TEST(ID3v2WildTags, LoadedAndSavedUnchangedTheyReadTheSameElsewhere) {
  const WildCase cases[] = {UnsynchronisedVersion23(), ByteOrderMarks(),     PlainSizesInVersion24(),
                            ExtrasThatDoNotFit(),      UpperCaseWaveChunk(), PlayerIdentifiersOfVersion22(),
                            CompressedVersion23(),     FooterOfVersion24()};
  qm::test::TempDir dir;
  for (const WildCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoadSaveAndCompare(c, dir.path());
  }
}

}  // namespace
}  // namespace qm::tags::test
