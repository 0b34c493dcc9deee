/*
 * Decodes picture bytes with Qt's image reader, in a given format or in one read from the content
 * and then passed through workflow::FormatSelonExtension, and writes the cover file through a
 * QSaveFile. JpegOf turns any picture into JPEG bytes. EcrireJaquette keeps bytes that are already
 * JPEG and converts everything else.
 */
#include "app/window/CoverPicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>

#include "app/workflow/CoverArt.h"

namespace qm::window {
namespace {

constexpr int kJpegQuality = 90;

// The reader's format becomes a file name, such as "png" giving "picture.png", so the extension
// rule decides. An empty answer means the format is refused.
std::string AcceptedFormatOf(const QByteArray& reader_format) {
  return workflow::FormatSelonExtension("picture." + reader_format.toStdString());
}

QByteArray JpegOf(const QImage& image) {
  // RGB32 carries no alpha, so areas painted white here stay white wherever the picture is
  // transparent.
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.drawImage(0, 0, image);
  painter.end();
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  flat.save(&buffer, "JPG", kJpegQuality);
  return jpeg;
}

}  // namespace

std::optional<CoverPicture> DecoderImage(QByteArray bytes, const std::string& format) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format.empty() ? QByteArray() : QByteArray::fromStdString(format));
  reader.setDecideFormatFromContent(format.empty());
  // A given format is used as it is. With none, reader.format() reads the header.
  const std::string decided = format.empty() ? AcceptedFormatOf(reader.format()) : format;
  if (decided.empty()) return std::nullopt;
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  // The buffer reads from `bytes`, so it is closed before `bytes` is moved into the result.
  buffer.close();
  return CoverPicture{std::move(image), std::move(bytes), decided};
}

bool EcrireJaquette(const CoverPicture& picture, const std::filesystem::path& path) {
  const QByteArray jpeg =
      picture.format == "jpeg" && !picture.bytes.isEmpty() ? picture.bytes : JpegOf(picture.image);
  QSaveFile file(QString::fromStdString(path.string()));
  // The && chain stops at the first failure. Only commit() replaces the file, so an empty encoding
  // or a short write leaves the former file in place.
  return !jpeg.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size() &&
         file.commit();
}

}  // namespace qm::window
