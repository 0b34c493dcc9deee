#include "platform/audio/CdText.h"

#include <cdio/cdtext.h>

#include <cstring>
#include <memory>

#include "common/TextCodec.h"

namespace qm::audio {
namespace {

// A longer field is cut: real CD-Text holds at most a few hundred characters per item.
constexpr size_t kMaxFieldBytes = 1024;

// libcdio reads a CUE sheet's text as ISO-8859-1 and hands it over converted to UTF-8,
// so a sheet written in UTF-8 comes out encoded twice. When taking every character
// back to its byte gives valid UTF-8 with non-ASCII text, that was the sheet's text.
std::string UndoDoubleEncoding(const std::string& utf8) {
  const std::u16string characters = text::DecodeUtf8(utf8);
  std::string bytes;
  bool non_ascii = false;
  for (const char16_t c : characters) {
    if (c > 0xFF) return utf8;
    non_ascii = non_ascii || c >= 0x80;
    bytes += static_cast<char>(c);
  }
  if (!non_ascii) return utf8;
  return text::EncodeUtf8(text::DecodeUtf8(bytes)) == bytes ? bytes : utf8;
}

}  // namespace

std::optional<std::string> ReadCdText(const DriveInfo& info, int32_t track_count) {
  const CdioHandle cd = OpenDrive(info);
  if (!cd) return std::nullopt;
  cdtext_t* cdtext = cdio_get_cdtext(cd.get());
  if (cdtext == nullptr) return std::nullopt;
  std::string out;
  for (int32_t track = 0; track <= track_count; ++track) {
    for (const auto& [field, name] : {std::pair{CDTEXT_FIELD_TITLE, "TITLE"},
                                      std::pair{CDTEXT_FIELD_PERFORMER, "PERFORMER"}}) {
      const char* value = cdtext_get_const(cdtext, field, static_cast<track_t>(track));
      if (value == nullptr || *value == '\0') continue;
      std::string text(value, ::strnlen(value, kMaxFieldBytes));
      if (info.IsImage()) text = UndoDoubleEncoding(text);
      out += name + std::to_string(track) + '=' + text + '\0';
    }
  }
  if (out.empty()) return std::nullopt;
  return out + '\0';
}

}  // namespace qm::audio
