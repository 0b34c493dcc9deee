// Cover pictures as the window takes them: decoded with Qt's image readers, and
// written as the send's cover file, a JPEG.
#pragma once

#include <QByteArray>
#include <QImage>
#include <filesystem>
#include <optional>
#include <string>

namespace qm::window {

// A picture that decoded, with the bytes it came from and the format they are in.
struct CoverPicture {
  QImage image;
  QByteArray bytes;    // empty when the picture came as pixels (a web page's drag)
  std::string format;  // "jpeg", "png", ...; empty with `bytes`
};

// Decodes `bytes` as `format` (a name given by FormatSelonExtension); with an empty
// format, decides from the content and accepts only the formats a drop accepts.
// Nothing when the data does not decode as such a picture.
std::optional<CoverPicture> DecoderImage(QByteArray bytes, const std::string& format);

// Writes the cover file, the one writer of it whatever the picture's source: JPEG bytes
// as they came, any other picture converted to JPEG over a white background (JPEG has
// no transparency). The file is replaced whole, never left half written; false when it
// cannot be written (the former file then stays as it was).
bool EcrireJaquette(const CoverPicture& picture, const std::filesystem::path& path);

}  // namespace qm::window
