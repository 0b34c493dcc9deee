// Independent ID3v2 reader for the tag tests, built on TagLib.
//
//   taglib_tool FILE   prints the ID3v2 frames of an MP3 or WAV file, one line
//                      each, in the format of `mutagen_tool.py dump` (pictures
//                      by their size instead of their SHA-1)
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>

#include <iostream>
#include <memory>
#include <string>

namespace {

// to8Bit(true) converts to UTF-8.
std::string Utf8(const TagLib::String& text) { return text.to8Bit(true); }

// Values are separated by '|': {"a", "b"} gives "a|b", and an empty list gives "".
std::string Joined(const TagLib::StringList& values) {
  std::string out;
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (it != values.begin()) out += "|";
    out += Utf8(*it);
  }
  return out;
}

// The TXXX cast comes before the plain text cast because TagLib's user text frame derives from the
// text frame; frames of other types print only their ID.
std::string Describe(TagLib::ID3v2::Frame* frame) {
  const std::string id(frame->frameID().data(), frame->frameID().size());
  if (auto* user = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame)) {
    TagLib::StringList values = user->fieldList();
    // The first field of a TXXX frame is its description, which is printed separately, so only the
    // values remain.
    if (!values.isEmpty()) values.erase(values.begin());  // the description
    return "TXXX desc=" + Utf8(user->description()) + " text=" + Joined(values);
  }
  if (auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame)) {
    return id + " text=" + Joined(text->fieldList());
  }
  if (auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame)) {
    const TagLib::ByteVector language = comment->language();
    return id + " lang=" + std::string(language.data(), language.size()) + " desc=" +
           Utf8(comment->description()) + " text=" + Utf8(comment->text());
  }
  if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame)) {
    return id + " mime=" + Utf8(picture->mimeType()) + " type=" + std::to_string(picture->type()) +
           " desc=" + Utf8(picture->description()) + " size=" + std::to_string(picture->picture().size());
  }
  return id;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: taglib_tool FILE\n";
    return 2;
  }
  const std::string path = argv[1];
  std::unique_ptr<TagLib::File> file;
  TagLib::ID3v2::Tag* tag = nullptr;
  // The parser is chosen by a case-sensitive ".wav" suffix, and every other path is read as MPEG;
  // false skips reading the audio properties.
  if (path.size() > 4 && path.substr(path.size() - 4) == ".wav") {
    auto wav = std::make_unique<TagLib::RIFF::WAV::File>(path.c_str(), false);
    if (wav->hasID3v2Tag()) tag = wav->ID3v2Tag();
    file = std::move(wav);
  } else {
    auto mpeg = std::make_unique<TagLib::MPEG::File>(path.c_str(), false);
    if (mpeg->hasID3v2Tag()) tag = mpeg->ID3v2Tag();
    file = std::move(mpeg);
  }
  // A file that cannot be read, or that has no ID3v2 tag, prints "no tag" and still exits 0, so
  // callers compare output rather than exit codes.
  if (!file->isValid() || tag == nullptr) {
    std::cout << "no tag\n";
    return 0;
  }
  // A major version of 3 prints "version=2.3".
  std::cout << "version=2." << tag->header()->majorVersion() << "\n";
  for (TagLib::ID3v2::Frame* frame : tag->frameList()) std::cout << Describe(frame) << "\n";
  return 0;
}
