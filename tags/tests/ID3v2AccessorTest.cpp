// Frame accessors: the bodies the setters write, byte for byte, and what the
// getters make of bodies written here and elsewhere, odd ones included.
#include <gtest/gtest.h>

#include "tags/tests/TagTestUtil.h"

namespace qm::tags::test {
namespace {

// Builds UTF-16 little-endian bytes with the low byte first and adds no byte-order mark or
// terminator, so u"A" gives 0x41 0x00. The tests add the mark and the zero pair themselves
// wherever a body needs them.
Bytes U16(std::u16string_view text) {
  Bytes out;
  for (char16_t c : text) out.push_back(static_cast<uint8_t>(c & 0xFF)), out.push_back(static_cast<uint8_t>(c >> 8));
  return out;
}

// The language ID written by the comment and lyrics setters below, and the one the getters must
// hand back.
const TLanguageID kEng = {'e', 'n', 'g'};

// A tag with one frame holding `body`.
struct OneFrame {
  // A fresh tag for each case, so the frame under test is always at index 0 and is the tag's only
  // frame.
  TID3v2Tag tag;
  // The identifier defaults to TXXX, which is what the user-text cases rely on when they pass only
  // a body.
  explicit OneFrame(const Bytes& body, const std::string& id = "TXXX") { AddFrameWithBody(tag, id, body); }
};

// Each expected body starts with the encoding byte (0 for 8-bit, 1 for UTF-16 with a byte-order
// mark, 3 for UTF-8) and ends with that encoding's terminator. Traced: SetUnicodeText(u"A") gives
// 1, FF FE, 41 00, 00 00. The 8-bit setter writes U+00E9 as a plain 'e', the raw setter turns
// U+65E5 into '?', and the multiple-value setter writes one mark with a zero pair after each
// value.
TEST(ID3v2TextFrames, SettersWriteTheseBodies) {
  struct Case { std::string name; std::function<bool(TID3v2Tag&)> set; Bytes body; };
  const std::vector<Case> cases = {
      {"unicode A", [](TID3v2Tag& t) { return t.SetUnicodeText(0, u"A"); }, B({1, 0xFF, 0xFE, 0x41, 0, 0, 0})},
      {"unicode empty", [](TID3v2Tag& t) { return t.SetUnicodeText(0, u""); }, B({1, 0xFF, 0xFE, 0, 0})},
      {"8-bit", [](TID3v2Tag& t) { return t.SetText(0, u"caf\u00E9"); }, Cat({B({0}), B("cafe"), B({0})})},
      {"raw", [](TID3v2Tag& t) { return t.SetRawText(0, u"\u65E5x"); }, Cat({B({0}), B("?x"), B({0})})},
      {"utf-8", [](TID3v2Tag& t) { return t.SetUTF8Text(0, u"\u00E9"); }, B({3, 0xC3, 0xA9, 0})},
      {"several", [](TID3v2Tag& t) { return t.SetUnicodeTextMultiple(0, {u"a", u"b"}); },
       B({1, 0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0, 0, 0})},
  };
  for (const Case& c : cases) {
    // The frame starts with the body "old", so each case checks that the setter replaces the body
    // rather than appending to it.
    OneFrame f(B("old"), "TIT2");
    ASSERT_TRUE(c.set(f.tag)) << c.name;
    EXPECT_EQ(Body(*f.tag.Frames[0]), c.body) << c.name;
  }
  // Setters return false when the index names no frame, whether the tag is empty or the index is
  // negative.
  TID3v2Tag empty;
  EXPECT_FALSE(empty.SetUnicodeText(0, u"x"));
  EXPECT_FALSE(empty.SetUnicodeText(-1, u"x"));
}

// Several values come back joined by "\r\n". Byte 0x80 in an 8-bit body is read as the euro sign,
// as in windows-1252. A mark of FE FF switches to big-endian, and each value may bring its own
// mark. UTF-16 without any mark gives empty text. A body whose first byte is not an encoding value
// is read whole as text. A U+FEFF inside a later value is kept. An odd trailing byte is dropped.
// Invalid UTF-8 becomes U+FFFD.
TEST(ID3v2TextFrames, GettersReadEveryEncoding) {
  struct Case { std::string name; Bytes body; std::u16string text; bool native = false; };
  const Case cases[] = {
      {"utf-16", B({1, 0xFF, 0xFE, 0x41, 0, 0, 0}), u"A"},
      {"utf-16 empty", B({1, 0xFF, 0xFE, 0, 0}), u""},
      {"8-bit values", B({0, 'a', 0, 'b', 0}), u"a\r\nb"},
      {"windows-1252", B({0, 0x80, 0xE9}), u"\u20AC\u00E9"},
      {"big-endian mark", B({1, 0xFE, 0xFF, 0, 'A', 0, 0}), u"A"},
      {"a mark per value", Cat({B({1, 0xFF, 0xFE}), U16(u"x"), B({0, 0, 0xFE, 0xFF, 0, 'y', 0, 0, 0xFF, 0xFE}), U16(u"z")}),
       u"x\r\ny\r\nz"},
      {"no mark", B({1, 'A', 0}), u""},
      {"no encoding byte", B({'T', 'i', 't'}), u"Tit"},
      {"utf-16 values", Cat({B({1, 0xFF, 0xFE}), U16(u"x"), B({0, 0}), U16(u"y\uFEFFz"), B({0, 0})}), u"x\r\ny\uFEFFz"},
      {"odd utf-16 length", B({1, 0xFF, 0xFE, 'A', 0, 'B'}), u"A"},
      {"unterminated utf-16", B({1, 0xFF, 0xFE, 'A', 0}), u"A"},
      {"utf-16 big-endian", B({2, 0, 'A', 0x00, 0xE9, 0, 0}), u"A\u00E9"},
      {"utf-8", B({3, 0xC3, 0xA9, 0}), u"\u00E9"},
      {"utf-8 native", B({3, 0xC3, 0xA9, 0}), u"??", true},
      {"utf-8 invalid", B({3, 0xC3}), u"\uFFFD"},
  };
  // The index form and the identifier form must give the same text for the same body.
  for (const Case& c : cases) {
    OneFrame f(c.body, "TIT2");
    EXPECT_EQ(f.tag.GetUnicodeText(0, c.native), c.text) << c.name;
    EXPECT_EQ(f.tag.GetUnicodeText(u"TIT2", c.native), c.text) << c.name;
  }
  // The list starts with a stale entry to show that a successful read replaces the list's
  // contents.
  OneFrame values(B({0, 'a', 0, 'b', 0}), "TIT2");
  TStringList list = {u"stale"};
  EXPECT_TRUE(values.tag.GetUnicodeTextMultiple(0, list));
  EXPECT_EQ(list, (TStringList{u"a", u"b"}));
  // When the identifier is missing, the read returns false and still empties the list.
  EXPECT_FALSE(values.tag.GetUnicodeTextMultiple(u"TPE1", list));
  EXPECT_TRUE(list.empty());
  // An empty body and an index past the end both give empty text rather than an error.
  OneFrame empty(Bytes{}, "TIT2");
  EXPECT_EQ(empty.tag.GetUnicodeText(0), u"");
  EXPECT_EQ(empty.tag.GetUnicodeText(5), u"");
}

// The second identifier-form call rewrites the frame made by the first, so the count stays at 1
// and the later text wins.
TEST(ID3v2TextFrames, IdentifierFormsReuseTheFirstFrame) {
  TID3v2Tag tag;
  EXPECT_TRUE(tag.SetUnicodeText(u"TIT2", u"one"));
  EXPECT_TRUE(tag.SetUnicodeText(u"TIT2", u"two"));
  EXPECT_EQ(tag.FrameCount, 1);
  EXPECT_EQ(tag.GetUnicodeText(u"TIT2"), u"two");
  EXPECT_EQ(tag.GetUnicodeText(u"TPE1"), u"");
  EXPECT_EQ(tag.FrameCount, 1);  // getters add nothing
  tag.SetUnicodeTextMultiple(u"TCOM", {u"x", u"y"});
  TStringList list;
  EXPECT_TRUE(tag.GetUnicodeTextMultiple(u"TCOM", list));
  EXPECT_EQ(list, (TStringList{u"x", u"y"}));
}

// A comment body holds the encoding byte, three language bytes, the description and then the
// content. In UTF-16 each of the two text parts has its own mark and terminator.
TEST(ID3v2ContentFrames, BodiesAndRoundTrips) {
  TID3v2Tag tag;
  const int32_t comm = tag.AddFrame(u"COMM");
  ASSERT_TRUE(tag.SetUnicodeComment(comm, u"hi", kEng, u""));
  // Traced with an empty description: 1, "eng", FF FE 00 00 for the description, then FF FE, "hi"
  // and 00 00.
  EXPECT_EQ(Body(*tag.Frames[comm]), Cat({B({1}), B("eng"), B({0xFF, 0xFE, 0, 0, 0xFF, 0xFE}), U16(u"hi"), B({0, 0})}));
  TLanguageID language{};
  // The description starts stale so the test can check that the getter overwrites it, here with
  // empty text.
  std::u16string description = u"stale";
  EXPECT_EQ(tag.GetUnicodeComment(comm, language, description), u"hi");
  EXPECT_EQ(language, kEng);
  EXPECT_EQ(description, u"");

  // As in text frames, the 8-bit form writes U+00E9 as 'e'. The description "d" comes first with
  // its zero, then the content with its own zero.
  ASSERT_TRUE(tag.SetContent(comm, u"cr\u00E9\u00E9", StringToLanguageID(u"fra"), u"d"));
  EXPECT_EQ(Body(*tag.Frames[comm]), Cat({B({0}), B("fra"), B("d"), B({0}), B("cree"), B({0})}));
  // The UTF-8 form has no marks: the description bytes C3 A8 and a zero, then the content bytes C3
  // A9 and a zero.
  ASSERT_TRUE(tag.SetUTF8Content(comm, u"\u00E9", kEng, u"\u00E8"));
  EXPECT_EQ(Body(*tag.Frames[comm]), Cat({B({3}), B("eng"), B({0xC3, 0xA8, 0, 0xC3, 0xA9, 0})}));
  // The lyrics getter reads a COMM frame here, so it does not check the identifier for this
  // layout.
  EXPECT_EQ(tag.GetUnicodeLyrics(comm, language, description), u"\u00E9");
  EXPECT_EQ(description, u"\u00E8");

  // The identifier form adds the USLT frame, and the generic content getter reads it back with its
  // description.
  ASSERT_TRUE(tag.SetUnicodeLyrics(u"USLT", u"la la", kEng, u"verse"));
  EXPECT_EQ(tag.GetUnicodeContent(u"USLT", language, description), u"la la");
  EXPECT_EQ(description, u"verse");
}

// The language starts as 'xxx' so each case shows whether the getter wrote it. UTF-16 content with
// no mark of its own gives empty content. Encoding 4 gives empty text but the language is still
// read. A body cut off inside the language zero-fills the missing language bytes. A description
// with no terminator leaves the content empty.
TEST(ID3v2ContentFrames, OddBodies) {
  struct Case { std::string name; Bytes body; std::u16string description, content; TLanguageID language; };
  const Case cases[] = {
      {"8-bit in windows-1252", Cat({B({0}), B("eng"), B({0x80, 0, 0xE9, 0})}), u"\u20AC", u"\u00E9", kEng},
      {"utf-16 without content mark", Cat({B({1}), B("eng"), B({0xFF, 0xFE, 'd', 0, 0, 0, 'x', 0})}), u"d", u"", kEng},
      {"big-endian", Cat({B({2}), B("eng"), B({0, 'd', 0, 0, 0, 'c'})}), u"d", u"c", kEng},
      {"utf-16 with big-endian marks", Cat({B({1}), B("eng"), B({0xFE, 0xFF, 0, 'd', 0, 0, 0xFE, 0xFF, 0, 'c', 0, 0})}),
       u"d", u"c", kEng},
      {"encoding 4", Cat({B({4}), B("eng"), B("abc")}), u"", u"", kEng},
      {"ends in the language", B({0, 'e'}), u"", u"", {'e', 0, 0}},
      {"unterminated", Cat({B({0}), B("eng"), B("desc")}), u"desc", u"", kEng},
  };
  for (const Case& c : cases) {
    OneFrame f(c.body, "COMM");
    TLanguageID language{'x', 'x', 'x'};
    std::u16string description;
    EXPECT_EQ(f.tag.GetUnicodeComment(0, language, description), c.content) << c.name;
    EXPECT_EQ(description, c.description) << c.name;
    EXPECT_EQ(language, c.language) << c.name;
  }
}

TEST(ID3v2ContentFrames, FindAndSetByDescription) {
  TID3v2Tag tag;
  tag.SetUnicodeComment(tag.AddFrame(u"COMM"), u"first", kEng, u"ABC");
  tag.SetUnicodeComment(tag.AddFrame(u"COMM"), u"accent", StringToLanguageID(u"fra"), u"\u00C9t\u00E9");
  TLanguageID language{};
  std::u16string comment;
  EXPECT_EQ(tag.FindUnicodeCommentByDescription(u"abc", language, comment), 0);
  EXPECT_EQ(comment, u"first");
  EXPECT_EQ(tag.FindUnicodeCommentByDescription(u"\u00C9T\u00E9", language, comment), 1);
  EXPECT_EQ(language, StringToLanguageID(u"fra"));
  // A miss returns -1, empties the comment and zeroes the language.
  EXPECT_EQ(tag.FindUnicodeCommentByDescription(u"\u00E9t\u00E9", language, comment), -1);
  EXPECT_EQ(comment, u"");
  EXPECT_EQ(language, TLanguageID{});
  // The first call updates the existing "ABC" frame in place. The second finds no match and adds a
  // frame, which brings the count to 3.
  EXPECT_TRUE(tag.SetUnicodeCommentByDescription(u"abc", kEng, u"changed"));
  EXPECT_TRUE(tag.SetUnicodeCommentByDescription(u"new", kEng, u"added"));
  EXPECT_EQ(tag.FrameCount, 3);
  EXPECT_EQ(tag.FindUnicodeCommentByDescription(u"ABC", language, comment), 0);
  EXPECT_EQ(comment, u"changed");
}

TEST(ID3v2Pictures, StreamRoundTripAndFile) {
  TID3v2Tag tag;
  const int32_t apic = tag.AddFrame(u"APIC");
  // Byte i holds i mod 256, so any shift or truncation of the picture shows up in the comparison
  // below.
  Bytes picture(1000);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i);
  TMemoryStream source(picture);
  ASSERT_TRUE(tag.SetUnicodeCoverPictureFromStream(apic, u"Cover", source, u"image/jpeg", 3));
  // 1027 is 27 header bytes plus the 1000 picture bytes. The 27 are encoding 1, "image/jpeg" (10)
  // and its zero, the type byte, the mark FF FE (2), "Cover" in UTF-16 (10) and the terminator 00
  // 00 (2).
  EXPECT_EQ(tag.Frames[apic]->Stream.Size(), 1027);
  const Bytes body = Body(*tag.Frames[apic]);
  EXPECT_EQ(Bytes(body.begin(), body.begin() + 27),
            Cat({B({1}), B("image/jpeg"), B({0, 3, 0xFF, 0xFE}), U16(u"Cover"), B({0, 0})}));
  TMemoryStream out(Bytes(2000, 0xAA));  // neither created nor truncated by the getter
  std::u16string mime, description;
  int32_t type = -1;
  // The getter writes the picture from the stream's start and rewinds it to position 0. The 0xAA
  // bytes past 1000 remain, so the size stays 2000.
  ASSERT_TRUE(tag.GetUnicodeCoverPictureStream(apic, out, mime, description, type));
  EXPECT_EQ(mime, u"image/jpeg");
  EXPECT_EQ(description, u"Cover");
  EXPECT_EQ(type, 3);
  EXPECT_EQ(out.Position(), 0);
  EXPECT_EQ(Bytes(out.Bytes().begin(), out.Bytes().begin() + 1000), picture);
  EXPECT_EQ(out.Size(), 2000);
  // The info form reads only the header fields, not the picture, and finds the frame by its
  // identifier.
  ASSERT_TRUE(tag.GetUnicodeCoverPictureInfo(u"APIC", mime, description, type));
  EXPECT_EQ(description, u"Cover");

  // A picture file that cannot be read makes the setter return false and leaves the frame's body
  // exactly as it was.
  const Bytes before = Body(*tag.Frames[apic]);
  EXPECT_FALSE(tag.SetUnicodeCoverPictureFromFile(apic, u"x", "/nonexistent/cover.jpg", u"image/jpeg", 3));
  EXPECT_EQ(Body(*tag.Frames[apic]), before);
  // A missing identifier returns false and resets the outputs: mime becomes empty and type becomes
  // 0.
  EXPECT_FALSE(tag.GetUnicodeCoverPictureInfo(u"PIC2", mime, description, type));
  EXPECT_EQ(mime, u"");
  EXPECT_EQ(type, 0);
}

// The description follows the picture-type byte in the frame's encoding: 0xE9 for 8-bit, 00 64 for
// big-endian, C3 A9 for UTF-8. A body that ends inside the MIME string still reads successfully,
// with empty description, type 0 and no picture bytes.
TEST(ID3v2Pictures, DescriptionEncodingsAndShortBodies) {
  struct Case { Bytes body; std::u16string mime, description; int32_t type; size_t picture; };
  const Case cases[] = {
      {Cat({B({0}), B("image/png"), B({0, 4, 0xE9, 0}), B("PNG")}), u"image/png", u"\u00E9", 4, 3},
      {Cat({B({2}), B("i"), B({0, 5, 0, 'd', 0, 0}), B("P")}), u"i", u"d", 5, 1},
      {Cat({B({3}), B("i"), B({0, 6, 0xC3, 0xA9, 0}), B("P")}), u"i", u"\u00E9", 6, 1},
      {Cat({B({1}), B("image/jp")}), u"image/jp", u"", 0, 0},
  };
  for (const Case& c : cases) {
    OneFrame f(c.body, "APIC");
    TMemoryStream out;
    std::u16string mime, description;
    int32_t type = -1;
    ASSERT_TRUE(f.tag.GetUnicodeCoverPictureStream(0, out, mime, description, type));
    EXPECT_EQ(mime, c.mime);
    EXPECT_EQ(description, c.description);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(out.Size(), static_cast<int64_t>(c.picture));
  }
}

TEST(ID3v2Links, UrlAndUserUrl) {
  TID3v2Tag tag;
  // URL frames have no encoding byte: U+00E9 is stored as the single byte 0xE9, with no
  // terminator.
  ASSERT_TRUE(tag.SetURL(u"WOAR", u"http://a/\u00E9"));
  EXPECT_EQ(Body(*tag.Frames[0]), Cat({B("http://a/"), B({0xE9})}));
  EXPECT_EQ(tag.GetURL(u"WOAR"), u"http://a/\u00E9");
  OneFrame zeros(B({'a', 0, 'b'}), "WCOM");
  // GetURL keeps embedded zero bytes, so a, 0, b gives three characters.
  EXPECT_EQ(zeros.tag.GetURL(0), std::u16string(u"a\0b", 3));

  // In WXXX the encoding byte covers only the description. The URL after it is 8-bit: it has no
  // terminator in the 8-bit and UTF-16 forms and one zero in the UTF-8 form.
  struct Case { std::string name; std::function<bool(TID3v2Tag&)> set; Bytes body; std::u16string description, url; };
  const std::vector<Case> cases = {
      {"8-bit", [](TID3v2Tag& t) { return t.SetUserDefinedURLLink(0, u"u", u"d"); }, B({0, 'd', 0, 'u'}), u"d", u"u"},
      {"utf-16", [](TID3v2Tag& t) { return t.SetUnicodeUserDefinedURLLink(0, u"u", u"\u00E9"); },
       B({1, 0xFF, 0xFE, 0xE9, 0, 0, 0, 'u'}), u"\u00E9", u"u"},
      {"utf-8", [](TID3v2Tag& t) { return t.SetUTF8UserDefinedURLLink(0, u"u", u"\u00E9"); },
       B({3, 0xC3, 0xA9, 0, 'u', 0}), u"\u00E9", u"u"},
  };
  for (const Case& c : cases) {
    OneFrame f(Bytes{}, "WXXX");
    ASSERT_TRUE(c.set(f.tag)) << c.name;
    EXPECT_EQ(Body(*f.tag.Frames[0]), c.body) << c.name;
    std::u16string description;
    EXPECT_EQ(f.tag.GetUnicodeUserDefinedURLLink(0, description), c.url) << c.name;
    EXPECT_EQ(description, c.description) << c.name;
  }

  // Descriptions here match exactly, so "home" adds a second frame and the third call rewrites the
  // first frame's URL.
  TID3v2Tag links;
  links.SetUnicodeUserDefinedURLLinkByDescription(u"Home", u"http://h");
  links.SetUnicodeUserDefinedURLLinkByDescription(u"home", u"http://other");
  links.SetUnicodeUserDefinedURLLinkByDescription(u"Home", u"http://h2");
  EXPECT_EQ(links.FrameCount, 2);  // the comparison is exact
  std::u16string url = u"stale";
  EXPECT_EQ(links.FindUnicodeUserDefinedURLLinkByDescription(u"Home", url), 0);
  EXPECT_EQ(url, u"http://h2");
  // A miss returns -1 and empties the URL output.
  EXPECT_EQ(links.FindUnicodeUserDefinedURLLinkByDescription(u"HOME", url), -1);
  EXPECT_EQ(url, u"");
}

TEST(ID3v2UserText, BodiesGettersAndFinders) {
  struct Case { std::string name; std::function<bool(TID3v2Tag&)> set; Bytes body; std::u16string text; };
  // In UTF-16 the description and the value each carry their own mark and terminator.
  // SetUnicodeTXXX writes the same bytes as the long-named setter. Several values are written
  // after a single mark, and the single-value getter joins them with "\r\n".
  const std::vector<Case> cases = {
      {"8-bit", [](TID3v2Tag& t) { return t.SetUserDefinedTextInformation(0, u"d", u"t\u00E9"); }, B({0, 'd', 0, 't', 0xE9}), u"t\u00E9"},
      {"utf-16", [](TID3v2Tag& t) { return t.SetUnicodeUserDefinedTextInformation(0, u"d", u"t"); },
       B({1, 0xFF, 0xFE, 'd', 0, 0, 0, 0xFF, 0xFE, 't', 0, 0, 0}), u"t"},
      {"TXXX", [](TID3v2Tag& t) { return t.SetUnicodeTXXX(0, u"d", u"t"); },
       B({1, 0xFF, 0xFE, 'd', 0, 0, 0, 0xFF, 0xFE, 't', 0, 0, 0}), u"t"},
      {"utf-8", [](TID3v2Tag& t) { return t.SetUTF8UserDefinedTextInformation(0, u"d", u"\u00E9"); }, B({3, 'd', 0, 0xC3, 0xA9, 0}), u"\u00E9"},
      {"several", [](TID3v2Tag& t) { return t.SetUnicodeUserDefinedTextInformationMultiple(0, u"d", {u"a", u"b"}); },
       B({1, 0xFF, 0xFE, 'd', 0, 0, 0, 0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0, 0, 0}), u"a\r\nb"},
  };
  for (const Case& c : cases) {
    // The empty TXXX body shows that each setter builds the whole body from nothing.
    OneFrame f(Bytes{});
    ASSERT_TRUE(c.set(f.tag)) << c.name;
    EXPECT_EQ(Body(*f.tag.Frames[0]), c.body) << c.name;
    std::u16string description;
    EXPECT_EQ(f.tag.GetUnicodeUserDefinedTextInformation(0, description), c.text) << c.name;
    EXPECT_EQ(description, u"d") << c.name;
  }
  // Encoding 2 has no marks. The description and the values are split at each 00 00 pair, and the
  // last value needs no terminator.
  OneFrame big_endian(B({2, 0, 'd', 0, 0, 0, 'a', 0, 0, 0, 'b'}));
  std::u16string description;
  TStringList list;
  EXPECT_TRUE(big_endian.tag.GetUnicodeUserDefinedTextInformationMultiple(u"TXXX", description, list));
  EXPECT_EQ(list, (TStringList{u"a", u"b"}));
  // Either byte-order mark, one per value.
  OneFrame marks(B({1, 0xFE, 0xFF, 0, 'd', 0, 0, 0xFE, 0xFF, 0, 'a', 0, 0, 0xFF, 0xFE, 'b', 0, 0, 0}));
  EXPECT_TRUE(marks.tag.GetUnicodeUserDefinedTextInformationMultiple(u"TXXX", description, list));
  EXPECT_EQ(description, u"d");
  EXPECT_EQ(list, (TStringList{u"a", u"b"}));

  // Matching ignores case here, so "KEY" reuses the "Key" frame and the list adds the second
  // frame, which makes a count of 2.
  TID3v2Tag tag;
  tag.SetUnicodeTXXXByDescription(u"Key", u"one");
  tag.SetUnicodeTXXXByDescription(u"KEY", u"two");  // the same frame: letters compare without case
  tag.SetUnicodeTXXXByDescriptionMultiple(u"list", {u"x", u"y"});
  EXPECT_EQ(tag.FrameCount, 2);
  std::u16string text;
  EXPECT_EQ(tag.FindTXXXByDescription(u"key", text), 0);
  EXPECT_EQ(text, u"two");
  // The multiple-value finder matches "LIST" against "list" and returns the values as separate
  // entries.
  EXPECT_EQ(tag.FindTXXXByDescriptionMultiple(u"LIST", list), 1);
  EXPECT_EQ(list, (TStringList{u"x", u"y"}));
  EXPECT_EQ(tag.FindCustomFrame(u"TXXX", u"KEY"), 1 - 1);  // stored as "KEY" by the last writer
  // FindCustomFrame compares descriptions exactly: the stored text is "KEY", so "Key" gives -1.
  EXPECT_EQ(tag.FindCustomFrame(u"TXXX", u"Key"), -1);
  // A miss returns -1 and empties the text output.
  EXPECT_EQ(tag.FindTXXXByDescription(u"none", text), -1);
  EXPECT_EQ(text, u"");
  // The identifier form writes its description into the first frame of that identifier.
  tag.SetUnicodeUserDefinedTextInformation(u"TXXX", u"other", u"z");
  // Instead of adding a frame, the identifier form replaced the first TXXX frame's description
  // with "other", so the count stays 2.
  EXPECT_EQ(tag.FrameCount, 2);
  EXPECT_EQ(tag.FindCustomFrame(u"TXXX", u"other"), 0);
}

TEST(ID3v2IdentifierFrames, UfidPopmPcntTlen) {
  TID3v2Tag tag;
  ASSERT_TRUE(tag.SetUFIDByOwnerIdentifier(u"http://owner", u"id-1"));
  // The UFID body holds the owner, a zero and the identifier bytes, with no terminator after the
  // identifier.
  EXPECT_EQ(Body(*tag.Frames[0]), Cat({B("http://owner"), B({0}), B("id-1")}));
  // Owners match without regard to case, so the second call updates the first frame and the count
  // stays 1.
  ASSERT_TRUE(tag.SetUFIDByOwnerIdentifier(u"HTTP://OWNER", u"id-2"));
  EXPECT_EQ(tag.FrameCount, 1);
  std::u16string identifier;
  EXPECT_EQ(tag.FindUFIDByOwnerIdentifier(u"http://OWNER", identifier), 0);
  EXPECT_EQ(identifier, u"id-2");
  // Unlike GetURL, GetUFID drops zero bytes from the identifier: a, 0, b reads as "ab".
  OneFrame zeros(Cat({B("o"), B({0}), B({'a', 0, 'b'})}), "UFID");
  std::u16string owner;
  EXPECT_EQ(zeros.tag.GetUFID(u"UFID", owner), u"ab");
  EXPECT_EQ(owner, u"o");

  TID3v2Tag popm;
  const int32_t p = popm.AddFrame(u"POPM");
  // A counter of zero is left out of the body. A counter of 1 is written as four big-endian bytes
  // 0, 0, 0, 1.
  ASSERT_TRUE(popm.SetPopularimeter(p, u"a", 255, 0));
  EXPECT_EQ(Body(*popm.Frames[p]), B({'a', 0, 0xFF}));
  ASSERT_TRUE(popm.SetPopularimeter(p, u"a", 255, 1));
  EXPECT_EQ(Body(*popm.Frames[p]), B({'a', 0, 0xFF, 0, 0, 0, 1}));
  // An email not yet present adds a second POPM frame, at index 1. The email lookup compares
  // exactly, so "B@X" misses.
  popm.SetPopularimeterByEmail(u"b@x", 10, 70000);
  uint8_t rating = 0;
  uint32_t counter = 0;
  EXPECT_EQ(popm.FindPopularimeter(u"b@x", rating, counter), 1);
  EXPECT_EQ(rating, 10);
  EXPECT_EQ(counter, 70000u);
  EXPECT_EQ(popm.FindPopularimeter(u"B@X", rating, counter), -1);
  // A missing counter, a two-byte counter or a body holding only the email all read as counter 0
  // while the email is still returned.
  for (const Bytes& body : {B({'a', 0, 5}), B({'a', 0, 5, 1, 2}), B({'a'})}) {  // no counter, or a short one
    OneFrame f(body, "POPM");
    std::u16string email;
    ASSERT_TRUE(f.tag.GetPopularimeter(0, email, rating, counter));
    EXPECT_EQ(email, u"a");
    EXPECT_EQ(counter, 0u);
  }

  struct Count { Bytes body; uint32_t value; };
  // PCNT is read big-endian: 0, 0, 1, 0 gives 256 and the single byte 7 gives 7. The five-byte
  // body 1, 0, 0, 0, 0 reads as 0.
  for (const Count& c : {Count{B({1, 0, 0, 0, 0}), 0}, Count{B({0, 0, 1, 0}), 256}, Count{B({7}), 7}}) {
    OneFrame f(c.body, "PCNT");
    EXPECT_EQ(f.tag.GetPlayCount(0), c.value);
  }
  TID3v2Tag count;
  // A missing PCNT reads as 0 and adds no frame, so the setter below creates frame 0.
  EXPECT_EQ(count.GetPlayCount(u"PCNT"), 0u);
  ASSERT_TRUE(count.SetPlayCount(u"PCNT", 0x01020304));
  EXPECT_EQ(Body(*count.Frames[0]), B({1, 2, 3, 4}));
  // TLEN is written as an 8-bit text frame: byte 0 and the decimal digits with the sign, without a
  // terminator.
  ASSERT_TRUE(count.SetTLEN(u"TLEN", -1234));
  EXPECT_EQ(Body(*count.Frames[1]), Cat({B({0}), B("-1234")}));
  EXPECT_EQ(count.GetUnicodeText(u"TLEN"), u"-1234");
}

TEST(ID3v2TimeFrames, TextAndDateTimes) {
  // 2011-03-04 05:06:07 is day 40606 since 1899-12-30.
  const double date_time = 40606 + (5 * 3600 + 6 * 60 + 7) / 86400.0;
  // Time text has the form YYYY-MM-DDTHH:MM:SS and is built from whole days plus the day fraction.
  EXPECT_EQ(DateTimeToTimeText(date_time), u"2011-03-04T05:06:07");
  EXPECT_EQ(DateTimeToTimeText(0), u"1899-12-30T00:00:00");
  EXPECT_EQ(DateTimeToTimeText(-692132), u"05-01-01T00:00:00");  // year 5
  // The years 1 to 9999 and nothing beyond: year 0 or 10000 gives no text.
  EXPECT_EQ(DateTimeToTimeText(-693593), u"01-01-01T00:00:00");
  EXPECT_EQ(DateTimeToTimeText(2958465.5), u"9999-12-31T12:00:00");
  EXPECT_EQ(DateTimeToTimeText(-693594), u"");
  EXPECT_EQ(DateTimeToTimeText(2958466), u"");
  TID3v2Tag tag;
  ASSERT_TRUE(tag.SetTime(u"TDRC", date_time));
  // SetTime writes an 8-bit text frame with a terminating zero.
  EXPECT_EQ(Body(*tag.Frames[0]), Cat({B({0}), B("2011-03-04T05:06:07"), B({0})}));
  EXPECT_NEAR(tag.GetTime(u"TDRC"), date_time, 1e-9);

  struct Case { std::string name; Bytes body; double value; };
  // Dates given without a day or month fall on the first: "2011" gives 40544, which is 62 days
  // before 2011-03-04. Any encoding is accepted, including a body with no encoding byte. An
  // impossible month, hour or day gives 0.
  const Case cases[] = {
      {"year only", Cat({B({0}), B("2011")}), 40544},
      {"utf-8", Cat({B({3}), B("2011-03-04")}), 40606},
      {"utf-16", Cat({B({1, 0xFF, 0xFE}), U16(u"2011-03-04"), B({0, 0})}), 40606},
      {"big-endian", B({2, 0, '2', 0, '0', 0, '1', 0, '1'}), 40544},
      {"no encoding byte", B("2011-03-04"), 40606},
      {"month 13", Cat({B({0}), B("2011-13-01")}), 0},
      {"hour 25", Cat({B({0}), B("2011-01-01T25:00:00")}), 0},
      {"February 30", Cat({B({0}), B("2011-02-30")}), 0},
      {"not a number", Cat({B({0}), B("abcd-ef")}), 36526},  // year 0 -> 2000
  };
  for (const Case& c : cases) {
    OneFrame f(c.body, "TDRC");
    EXPECT_NEAR(f.tag.GetTime(0), c.value, 1e-9) << c.name;
  }
  // A missing frame gives 0.
  EXPECT_EQ(tag.GetTime(u"TDOR"), 0);
}

TEST(ID3v2ListFrames, NameValuePairs) {
  TID3v2Tag tag;
  // Each "name=value" line is split at '=' and written as two UTF-16 strings, each with its own
  // terminator, after a single mark.
  ASSERT_TRUE(tag.SetUnicodeListFrame(u"TIPL", {u"producer=A", u"mix=B"}));
  EXPECT_EQ(Body(*tag.Frames[0]), Cat({B({1, 0xFF, 0xFE}), U16(u"producer"), B({0, 0}), U16(u"A"), B({0, 0}),
                                       U16(u"mix"), B({0, 0}), U16(u"B"), B({0, 0})}));
  TStringList list;
  ASSERT_TRUE(tag.GetUnicodeListFrame(u"TIPL", list));
  EXPECT_EQ(list, (TStringList{u"producer=A", u"mix=B"}));
  struct Case { Bytes body; TStringList lines; };
  // Strings pair up as name and value, and a name with no value becomes "b=". A body holding only
  // the encoding byte gives an empty list and returns false.
  const Case cases[] = {
      {Cat({B({0}), B("a"), B({0}), B("1"), B({0}), B("b")}), {u"a=1", u"b="}},
      {Cat({B({3}), B({0xC3, 0xA9, 0}), B("x")}), {u"\u00E9=x"}},
      {B({2, 0, 'n', 0, 0, 0, 'v', 0}), {u"n=v"}},
      {B({1}), {}},
  };
  for (const Case& c : cases) {
    OneFrame f(c.body, "TIPL");
    EXPECT_EQ(f.tag.GetUnicodeListFrame(0, list), !c.lines.empty());
    EXPECT_EQ(list, c.lines);
  }
}

TEST(ID3v2PrivateFrames, BitRate) {
  TID3v2Tag tag;
  ASSERT_TRUE(tag.SetSEBR(u"SEBR", u"~128"));
  // 128 as x87 extended: mantissa 0x8000000000000000, exponent 16383 + 7.
  EXPECT_EQ(Body(*tag.Frames[0]), Cat({B({0, 0, 0, 0, 0, 0, 0, 0x80, 0x06, 0x40}), B("~128")}));
  // The number comes back from the stored float, while GetSEBRString returns the text part
  // unchanged.
  EXPECT_EQ(tag.GetSEBR(u"SEBR"), 128);
  EXPECT_EQ(tag.GetSEBRString(0), u"~128");
  ASSERT_TRUE(tag.SetSEBR(0, 192.5));
  // A number is written as text in its shortest form: 192.5 stays "192.5" and 128.0 becomes "128".
  EXPECT_EQ(tag.GetSEBRString(0), u"192.5");
  EXPECT_EQ(tag.GetSEBR(0), 192.5);
  ASSERT_TRUE(tag.SetSEBR(0, 128.0));
  EXPECT_EQ(tag.GetSEBRString(0), u"128");
  ASSERT_TRUE(tag.SetSEBR(0, u"VBR"));
  // Text with no number in it reads as 0.
  EXPECT_EQ(tag.GetSEBR(0), 0);
  // The ten float bytes are zero here, so the number is taken from the text "~96.5".
  OneFrame text_only(Cat({Bytes(10, 0), B("~96.5")}), "SEBR");
  EXPECT_EQ(text_only.tag.GetSEBR(0), 96.5);
  // These values, including a subnormal and 1e300, come back exactly after a round trip through
  // the stored form.
  for (double value : {1.0, -3.25, 1e300, 5e-324, 0.1}) {
    TID3v2Tag t;
    t.SetSEBR(u"SEBR", value);
    EXPECT_EQ(t.GetSEBR(u"SEBR"), value);
  }
}

TEST(ID3v2PrivateFrames, SampleCacheCounterColours) {
  TID3v2Tag tag;
  const TID3v2SampleCache cache = B(std::string(500, 'q') + "end");
  const int32_t sesc = tag.AddFrame(u"SESC");
  // The setter compresses the frame, and the cache comes back exactly after a save and load.
  ASSERT_TRUE(tag.SetSampleCache(sesc, cache, 6));
  EXPECT_TRUE(tag.Frames[sesc]->Compressed);
  TID3v2Tag loaded;
  ASSERT_EQ(LoadBytes(loaded, SaveBytes(tag, 0)), 0);
  uint8_t version = 0;
  int32_t channels = 0;
  EXPECT_EQ(loaded.GetSampleCache(0, false, version, channels), cache);
  EXPECT_EQ(version, 2);
  EXPECT_EQ(channels, 6);
  EXPECT_FALSE(loaded.Frames[0]->Compressed);  // the getter decompressed the frame for good
  OneFrame raw(B("plain"), "SESC");
  // An uncompressed body is returned as it is, reported as version 1 with 2 channels.
  EXPECT_EQ(raw.tag.GetSampleCache(0, false, version, channels), B("plain"));
  EXPECT_EQ(version, 1);
  EXPECT_EQ(channels, 2);

  ASSERT_TRUE(tag.SetSEFC(tag.AddFrame(u"SEFC"), 9000000000LL));
  // SEFC is written as byte 1 followed by the decimal count, without a terminator.
  EXPECT_EQ(Body(*tag.Frames[1]), Cat({B({1}), B("9000000000")}));
  EXPECT_EQ(tag.GetSEFC(1), 9000000000LL);
  // A leading byte of 0 or an empty body gives -1. Byte 1 followed by text that is not a number
  // gives 0.
  for (const auto& [body, value] : {std::pair{B({0, '5'}), -1LL}, std::pair{B({1, 'x'}), 0LL}, std::pair{Bytes{}, -1LL}}) {
    OneFrame f(body, "SEFC");
    EXPECT_EQ(f.tag.GetSEFC(0), value);
  }

  uint32_t title = 1, text = 1;
  // The getter on a missing SECL returns false and adds no frame, so the count stays 2.
  EXPECT_FALSE(tag.GetAlbumColors(u"SECL", title, text));
  EXPECT_EQ(tag.FrameCount, 2);
  ASSERT_TRUE(tag.SetAlbumColors(u"SECL", 0x00FF0000, 0x12345678));
  // Each colour is written as four little-endian bytes: title first, then text.
  EXPECT_EQ(Body(*tag.Frames[2]), B({0, 0, 0xFF, 0, 0x78, 0x56, 0x34, 0x12}));
  ASSERT_TRUE(tag.GetAlbumColors(u"SECL", title, text));
  EXPECT_EQ(title, 0x00FF0000u);
  EXPECT_EQ(text, 0x12345678u);
}

}  // namespace
}  // namespace qm::tags::test
