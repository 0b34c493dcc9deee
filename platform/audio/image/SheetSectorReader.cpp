#include "platform/audio/image/SheetSectorReader.h"

#include "platform/audio/UnreadableSectors.h"
#include "platform/audio/image/ImageSource.h"
#include "platform/audio/image/SheetImage.h"

namespace qm::audio {
namespace {

class SheetImageReader final : public SectorReader {
 public:
  SheetImageReader(std::unique_ptr<ImageSource> source, UnreadableSectors unreadable)
      : source_(std::move(source)), unreadable_(std::move(unreadable)) {}

  uint32_t Read(int32_t lsn, uint32_t count, uint8_t* out) override {
    const int64_t listed = unreadable_.FirstIn(lsn, count);
    const auto readable = static_cast<uint32_t>(listed < 0 ? count : listed - lsn);
    if (readable > 0 && source_->Read(lsn, readable, out)) return readable;
    // Sector by sector, to find the first one the image cannot give.
    for (uint32_t i = 0; i < readable; ++i) {
      if (!source_->Read(lsn + static_cast<int32_t>(i), 1, out + size_t{i} * kDiscSectorBytes)) return i;
    }
    return readable;
  }

 private:
  std::unique_ptr<ImageSource> source_;
  UnreadableSectors unreadable_;
};

}  // namespace

std::unique_ptr<SectorReader> OpenSheetImageReader(const DriveInfo& drive) {
  LoadedSheet sheet = LoadSheetImage(drive.path);
  if (!sheet.image) return nullptr;
  auto source = ImageSource::Open(std::move(*sheet.image));
  if (!source) return nullptr;
  return std::make_unique<SheetImageReader>(std::move(source), UnreadableSectors::ForImage(drive.path));
}

}  // namespace qm::audio
