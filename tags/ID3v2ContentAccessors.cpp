// Content frames: comments (COMM), unsynchronised lyrics (USLT) and any frame
// with a language, a description and a content.
#include "common/TextCodec.h"
#include "tags/FrameBody.h"
#include "tags/ID3v2Tag.h"

namespace qm::tags {
namespace {

// Builds a body whose description and content each end in a single zero byte, which suits
// encodings 0 and 3 only: the encoding byte, then the bytes of `language`, then the description,
// 0, the content, 0. For example, description "d" and content "c" give the encoding byte, the
// language bytes, then 64 00 63 00.
std::vector<uint8_t> ContentBody(uint8_t encoding, const TLanguageID& language, std::string_view description,
                                 std::string_view content) {
  // The writer is a temporary and Result() hands back a reference to its buffer, so moving the
  // buffer out avoids copying it.
  return std::move(TBodyWriter()
                       .Byte(encoding)
                       .Bytes(std::span<const uint8_t>(language))
                       .Bytes(description)
                       .Byte(0)
                       .Bytes(content)
                       .Byte(0)
                       .Result());
}

}  // namespace

std::u16string TID3v2Tag::GetUnicodeContent(int32_t FrameIndex, TLanguageID& LanguageID,
                                            std::u16string& Description) const {
  // The outputs are reset first, so a frame without a readable body leaves an all-zero language
  // and an empty description.
  LanguageID = {};
  Description.clear();
  const TMemoryStream* stream = ReadableBody(FrameIndex);
  if (stream == nullptr) return {};
  TBodyReader body(stream->View());
  // An empty body gives -1 here, which falls to the default case and yields empty text.
  const int encoding = body.Byte();
  const std::string_view language = body.Bytes(3);
  // Copies as many language bytes as the body has, up to the array's size; when the body is short,
  // the remaining entries stay zero.
  for (size_t i = 0; i < language.size() && i < LanguageID.size(); ++i) {
    LanguageID[i] = static_cast<uint8_t>(language[i]);
  }
  switch (encoding) {
    case kLatin:
    case kUtf8:
    case kUtf16BE:
      // The description is read first and the content starts right after its terminator; the
      // content also stops at its own terminator, and any bytes after that are ignored.
      Description = body.TerminatedText(static_cast<uint8_t>(encoding), TEightBit::Windows1252);
      return body.TerminatedText(static_cast<uint8_t>(encoding), TEightBit::Windows1252);
    case kUtf16: {
      Description = body.TerminatedText(kUtf16, TEightBit::Windows1252);
      bool big_endian = false;
      // Content in encoding 1 is read only from the next byte-order mark onward. If there is no
      // mark, the content comes back empty even though the description was read. SetUnicodeContent
      // always writes that mark.
      if (!body.SkipToByteOrderMark()) return {};
      body.ByteOrderMark(big_endian);
      return body.ToZeroUnit(big_endian);
    }
    default:
      // The language has already been filled in by this point, even for an unknown encoding.
      return {};
  }
}

std::u16string TID3v2Tag::GetUnicodeContent(std::u16string_view FrameID, TLanguageID& LanguageID,
                                            std::u16string& Description) const {
  // The frame is found by its ID through FrameExists; the index it returns goes through the same
  // checks as a direct index.
  return GetUnicodeContent(FrameExists(FrameID), LanguageID, Description);
}

std::u16string TID3v2Tag::GetUnicodeComment(int32_t FrameIndex, TLanguageID& LanguageID,
                                            std::u16string& Description) const {
  return GetUnicodeContent(FrameIndex, LanguageID, Description);
}

std::u16string TID3v2Tag::GetUnicodeComment(std::u16string_view FrameID, TLanguageID& LanguageID,
                                            std::u16string& Description) const {
  return GetUnicodeContent(FrameID, LanguageID, Description);
}

std::u16string TID3v2Tag::GetUnicodeLyrics(int32_t FrameIndex, TLanguageID& LanguageID,
                                           std::u16string& Description) const {
  return GetUnicodeContent(FrameIndex, LanguageID, Description);
}

std::u16string TID3v2Tag::GetUnicodeLyrics(std::u16string_view FrameID, TLanguageID& LanguageID,
                                           std::u16string& Description) const {
  return GetUnicodeContent(FrameID, LanguageID, Description);
}

bool TID3v2Tag::SetUnicodeContent(int32_t FrameIndex, std::u16string_view Content, const TLanguageID& LanguageID,
                                  std::u16string_view Description) {
  // Layout: 01, the language bytes, then FF FE with the description little-endian and 00 00, then
  // FF FE with the content and 00 00. For example, description "A" with empty content gives 01 L L
  // L FF FE 41 00 00 00 FF FE 00 00.
  return SetBody(FrameIndex, TBodyWriter()
                                 .Byte(kUtf16)
                                 .Bytes(std::span<const uint8_t>(LanguageID))
                                 .Utf16WithBom(Description)
                                 .Zeros(2)
                                 .Utf16WithBom(Content)
                                 .Zeros(2)
                                 .Result());
}

bool TID3v2Tag::SetUnicodeContent(std::u16string_view FrameID, std::u16string_view Content,
                                  const TLanguageID& LanguageID, std::u16string_view Description) {
  return SetUnicodeContent(FrameIndexForWriting(FrameID), Content, LanguageID, Description);
}

bool TID3v2Tag::SetUnicodeComment(int32_t FrameIndex, std::u16string_view Comment, const TLanguageID& LanguageID,
                                  std::u16string_view Description) {
  return SetUnicodeContent(FrameIndex, Comment, LanguageID, Description);
}

bool TID3v2Tag::SetUnicodeComment(std::u16string_view FrameID, std::u16string_view Comment,
                                  const TLanguageID& LanguageID, std::u16string_view Description) {
  return SetUnicodeContent(FrameID, Comment, LanguageID, Description);
}

bool TID3v2Tag::SetUnicodeLyrics(int32_t FrameIndex, std::u16string_view Lyrics, const TLanguageID& LanguageID,
                                 std::u16string_view Description) {
  return SetUnicodeContent(FrameIndex, Lyrics, LanguageID, Description);
}

bool TID3v2Tag::SetUnicodeLyrics(std::u16string_view FrameID, std::u16string_view Lyrics,
                                 const TLanguageID& LanguageID, std::u16string_view Description) {
  return SetUnicodeContent(FrameID, Lyrics, LanguageID, Description);
}

bool TID3v2Tag::SetContent(int32_t FrameIndex, std::u16string_view Content, const TLanguageID& LanguageID,
                           std::u16string_view Description) {
  // Encoding 0, with each text converted by EncodeUsAscii.
  return SetBody(FrameIndex, ContentBody(kLatin, LanguageID, qm::text::EncodeUsAscii(Description),
                                         qm::text::EncodeUsAscii(Content)));
}

bool TID3v2Tag::SetContent(std::u16string_view FrameID, std::u16string_view Content,
                           const TLanguageID& LanguageID, std::u16string_view Description) {
  return SetContent(FrameIndexForWriting(FrameID), Content, LanguageID, Description);
}

bool TID3v2Tag::SetUTF8Content(int32_t FrameIndex, std::u16string_view Content, const TLanguageID& LanguageID,
                               std::u16string_view Description) {
  // Encoding 3: the same layout as encoding 0, with UTF-8 bytes.
  return SetBody(FrameIndex, ContentBody(kUtf8, LanguageID, qm::text::EncodeUtf8(Description),
                                         qm::text::EncodeUtf8(Content)));
}

bool TID3v2Tag::SetUTF8Content(std::u16string_view FrameID, std::u16string_view Content,
                               const TLanguageID& LanguageID, std::u16string_view Description) {
  return SetUTF8Content(FrameIndexForWriting(FrameID), Content, LanguageID, Description);
}

int32_t TID3v2Tag::FindUnicodeCommentByDescription(std::u16string_view Description, TLanguageID& LanguageID,
                                                   std::u16string& Comment) const {
  // When nothing matches, the caller gets -1, an all-zero language and an empty comment.
  LanguageID = {};
  Comment.clear();
  const TFrameID comm = StringToFrameID(u"COMM");
  // Only a to z are folded, so "itunnorm" matches "iTunNORM", but accented letters must match
  // exactly.
  const std::u16string wanted = UpperAsciiLetters(Description);
  for (int32_t i = 0; i < FrameCount; ++i) {
    if (!SameFrameID(Frames[i]->ID, comm)) continue;
    TLanguageID language{};
    std::u16string description;
    // A COMM frame whose body cannot be read has an empty description, so a search for an empty
    // description can stop at it.
    std::u16string content = GetUnicodeContent(i, language, description);
    if (UpperAsciiLetters(description) == wanted) {
      LanguageID = language;
      Comment = std::move(content);
      // The first match in frame order wins; later COMM frames with the same description are left
      // alone.
      return i;
    }
  }
  return -1;
}

bool TID3v2Tag::SetUnicodeCommentByDescription(std::u16string_view Description, const TLanguageID& LanguageID,
                                               std::u16string_view Comment) {
  TLanguageID ignored_language{};
  std::u16string ignored_comment;
  int32_t index = FindUnicodeCommentByDescription(Description, ignored_language, ignored_comment);
  // When no comment has this description, a new COMM frame is added, and its index becomes the one
  // to write.
  if (index < 0) index = AddFrame(u"COMM");
  // The caller's description is written with its own letter case, so a match found regardless of
  // case takes on the new case. The language is replaced as well.
  return SetUnicodeComment(index, Comment, LanguageID, Description);
}

}  // namespace qm::tags
