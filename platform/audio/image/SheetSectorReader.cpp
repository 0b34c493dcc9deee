/*
 * Opens a disc image described by a sheet as a SectorReader. The sheet is parsed, its data files
 * are opened through ImageSource, and each raw read goes to ImageSource::Read. The base reader
 * gets the image's list of unreadable sectors.
 */
#include "platform/audio/image/SheetSectorReader.h"

#include "platform/audio/ImageSectorReader.h"
#include "platform/audio/UnreadableSectors.h"
#include "platform/audio/image/ImageSource.h"
#include "platform/audio/image/SheetImage.h"

namespace qm::audio {
namespace {

class SheetImageReader final : public ImageSectorReader {
 public:
  SheetImageReader(std::unique_ptr<ImageSource> source, UnreadableSectors unreadable)
      : ImageSectorReader(std::move(unreadable)), source_(std::move(source)) {}

 private:
  bool ReadRaw(int32_t lsn, uint32_t count, uint8_t* out) override {
    return source_->Read(lsn, count, out);
  }

  std::unique_ptr<ImageSource> source_;
};

}  // namespace

std::unique_ptr<SectorReader> OpenSheetImageReader(const DriveInfo& drive) {
  LoadedSheet sheet = LoadSheetImage(drive.path);
  // The refusal text in sheet.error is dropped here; the caller sees only nullptr.
  if (!sheet.image) return nullptr;
  auto source = ImageSource::Open(std::move(*sheet.image));
  if (!source) return nullptr;
  return std::make_unique<SheetImageReader>(std::move(source), UnreadableSectors::ForImage(drive.path));
}

}  // namespace qm::audio
