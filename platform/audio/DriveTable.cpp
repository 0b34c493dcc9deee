/*
 * Builds and caches the list of drives and each drive's table of contents. RefreshIfNeeded
 * rebuilds the list whenever QM_CD_IMAGES differs from the value it was last built from, with
 * physical drives first and images after. CurrentToc then picks an entry, and ReadToc either
 * reuses its cached TOC or reads it again: through libcdio for devices and Nero images, through
 * the sheet parser for CUE sheets and TOC files. Describe, Toc, Track and SheetRefusal take mutex_
 * (Find does so through Describe), so the private helpers always run under it.
 */
#include "platform/audio/DriveTable.h"

#include <cdio/logging.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "common/TextRules.h"
#include "platform/audio.h"
#include "platform/audio/image/SheetImage.h"

namespace qm::audio {
namespace {

// libcdio reports every missing device and unreadable image on stderr; the caller
// gets the failure as an error code instead.
void QuietLog(cdio_log_level_t level, const char* message) {
  // Messages at assertion level and above still reach stderr, and everything below is dropped.
  if (level >= CDIO_LOG_ASSERT) std::fprintf(stderr, "libcdio: %s\n", message);
}

driver_id_t ImageDriver(const std::filesystem::path& path) {
  const std::string extension = AsciiLower(path.extension().string());
  if (extension == ".toc") return DRIVER_CDRDAO;
  if (extension == ".nrg") return DRIVER_NRG;
  // Any extension other than .toc or .nrg, .cue included, goes to the BIN/CUE driver.
  return DRIVER_BINCUE;
}

// Identifies a version of a file. Device and inode catch a file that was replaced, and size and
// nanosecond modification time catch one rewritten in place.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileStamp StampOf(const std::string& path) {
  struct stat st {};
  // A file that cannot be stat'ed gets the default stamp, with size -1.
  if (stat(path.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

DriveInfo PhysicalDrive(const char* device) {
  DriveInfo info;
  info.path = device;
  info.driver = DRIVER_DEVICE;
  if (CdioHandle cd{cdio_open(device, DRIVER_DEVICE)}) {
    cdio_hwinfo_t hw{};
    // Vendor, model and revision come from the drive's inquiry; a drive that cannot be opened or
    // inquired leaves them empty.
    if (cdio_get_hwinfo(cd.get(), &hw)) {
      info.vendor = hw.psz_vendor;
      info.product = hw.psz_model;
      info.revision = hw.psz_revision;
    }
  }
  // A drive that does not answer the inquiry is still listed, under its path.
  if (info.vendor.empty() && info.product.empty()) info.product = device;
  return info;
}

DriveInfo ImageDrive(const std::string& path) {
  DriveInfo info;
  info.vendor = "Image";
  info.product = std::filesystem::path(path).filename().string();
  info.path = path;
  info.driver = ImageDriver(path);
  return info;
}

// Reads the TOC through libcdio and checks that it is consistent.
std::optional<DiscToc> TocOf(CdIo_t* cd) {
  // Rejects an invalid or zero count, and a last track number past CDIO_CD_MAX_TRACKS: a first
  // track of 98 with 3 tracks would end at 100 and fails.
  const track_t first = cdio_get_first_track_num(cd);
  const track_t count = cdio_get_num_tracks(cd);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0 ||
      first + count - 1 > CDIO_CD_MAX_TRACKS) {
    return std::nullopt;
  }
  DiscToc toc;
  toc.first_track = first;
  toc.leadout = cdio_get_track_lsn(cd, CDIO_CDROM_LEADOUT_TRACK);
  for (track_t i = 0; i < count; ++i) {
    const auto number = static_cast<track_t>(first + i);
    const lsn_t start = cdio_get_track_lsn(cd, number);
    // Each track runs to the next track's start, and the last one to the lead-out: starts 0 and
    // 15000 with a lead-out of 30000 give 15000 sectors each.
    const lsn_t next = i + 1 < count ? cdio_get_track_lsn(cd, static_cast<track_t>(number + 1))
                                     : toc.leadout;
    // One bad entry rejects the whole table; no partial TOC is returned.
    if (start == CDIO_INVALID_LSN || start < 0 || next == CDIO_INVALID_LSN || next < start) {
      return std::nullopt;
    }
    toc.tracks.push_back({start, static_cast<uint32_t>(next - start),
                          cdio_get_track_format(cd, number) == TRACK_FORMAT_AUDIO});
  }
  return toc;
}

// Another image (a Nero image) through libcdio.
std::optional<DiscToc> ImageToc(const DriveInfo& info) {
  // An image gets a fresh handle for each read; its entry keeps no device handle.
  const CdioHandle cd = OpenDrive(info);
  return cd ? TocOf(cd.get()) : std::nullopt;
}

// A CUE sheet's or TOC file's table of contents; a refused sheet is reported once
// per reading, with the line at fault, and its reason kept in `refusal`.
std::optional<DiscToc> SheetToc(const std::string& path, std::string& refusal) {
  LoadedSheet sheet = LoadSheetImage(path);
  if (!sheet.image) {
    // The parser's message goes to stderr once per reading, because ReadToc only reads again after
    // the file's stamp changes.
    std::fprintf(stderr, "qm_platform: %s\n", sheet.error.c_str());
    refusal = std::move(sheet.error);
    return std::nullopt;
  }
  return TocOfImage(*sheet.image);
}

}  // namespace

// Held through unique_ptr so that the DriveInfo pointers handed out by Describe stay valid as the
// vector grows, until the next rebuild.
struct DriveTable::Entry {
  DriveInfo info;
  CdioHandle device;  // physical drives: kept open to notice media changes
  FileStamp stamp;  // images: the file the cached TOC was read from
  std::optional<DiscToc> toc;
  std::string refusal;  // why the image's sheet was refused, when it was
};

CdioHandle OpenDrive(const DriveInfo& info) {
  return CdioHandle(cdio_open(info.path.c_str(), info.driver));
}

DriveTable& DriveTable::Instance() {
  static DriveTable table;
  return table;
}

void DriveTable::RefreshIfNeeded() {
  const char* variable = std::getenv("QM_CD_IMAGES");
  const std::string images = variable != nullptr ? variable : "";
  // imagesVariable_ starts as nullopt, which equals no string, so the first call always builds the
  // list, even when QM_CD_IMAGES is unset.
  if (imagesVariable_ == images) return;
  cdio_log_set_handler(QuietLog);
  imagesVariable_ = images;
  // A rebuild drops every cached TOC and open device handle, and drive numbers may shift.
  drives_.clear();
  if (char** devices = cdio_get_devices(DRIVER_DEVICE)) {
    for (char** d = devices; *d != nullptr; ++d) {
      drives_.push_back(std::make_unique<Entry>(Entry{PhysicalDrive(*d), nullptr, {}, {}, {}}));
    }
    cdio_free_device_list(devices);
  }
  // Empty pieces are skipped: "a.cue::b.nrg" lists a.cue, then b.nrg.
  std::string_view rest = *imagesVariable_;
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string path(rest.substr(0, colon));
    // Without a colon, the piece just taken is the last one and the loop ends.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (!path.empty()) {
      drives_.push_back(std::make_unique<Entry>(Entry{ImageDrive(path), nullptr, {}, {}, {}}));
    }
  }
}

bool DriveTable::Describe(uint32_t drive, const DriveInfo*& info) {
  std::lock_guard lock(mutex_);
  RefreshIfNeeded();
  // A number past the end returns false and leaves `info` untouched.
  if (drive >= drives_.size()) return false;
  info = &drives_[drive]->info;
  return true;
}

bool DriveTable::Find(uint32_t drive, DriveInfo& info) {
  const DriveInfo* found = nullptr;
  if (!Describe(drive, found)) return false;
  // A copy, so the caller keeps it after the lock is released or the list is rebuilt.
  info = *found;
  return true;
}

// Expects mutex_ to be held by its caller. The returned pointer points into the entry.
const DiscToc* DriveTable::CurrentToc(uint32_t drive, int32_t& error) {
  RefreshIfNeeded();
  if (drive >= drives_.size()) {
    error = BASS_ERROR_DEVICE;
    return nullptr;
  }
  Entry& entry = *drives_[drive];
  if (!ReadToc(entry)) {
    // Any failure to get a TOC is reported as no disc: no media, an image that cannot be opened,
    // or a refused sheet.
    error = BASS_ERROR_NOCD;
    return nullptr;
  }
  return &*entry.toc;
}

std::string DriveTable::SheetRefusal(uint32_t drive) {
  std::lock_guard lock(mutex_);
  int32_t error = 0;
  // Calling CurrentToc first re-reads a changed sheet, so the reason given is current. A physical
  // drive never sets a refusal.
  if (CurrentToc(drive, error) != nullptr) return {};
  return drive < drives_.size() ? drives_[drive]->refusal : std::string();
}

bool DriveTable::Toc(uint32_t drive, DiscToc& toc, int32_t& error) {
  std::lock_guard lock(mutex_);
  const DiscToc* current = CurrentToc(drive, error);
  if (current == nullptr) return false;
  toc = *current;
  return true;
}

bool DriveTable::Track(uint32_t drive, uint32_t track, TrackToc& entry, int32_t& error) {
  std::lock_guard lock(mutex_);
  const DiscToc* current = CurrentToc(drive, error);
  if (current == nullptr) return false;
  // `track` is an index into tracks, not the disc's track number: on a disc whose first track is
  // 1, that track is index 0.
  if (track >= current->tracks.size()) {
    error = BASS_ERROR_CDTRACK;
    return false;
  }
  entry = current->tracks[track];
  return true;
}

bool DriveTable::ReadToc(Entry& entry) {
  if (entry.info.IsImage()) {
    const FileStamp stamp = StampOf(entry.info.path);
    // A cached TOC is reused while the stamp matches. A failed read leaves no TOC, so it is tried
    // again on the next call.
    if (entry.toc && stamp == entry.stamp) return true;
    entry.stamp = stamp;
    // Cleared before the read, so a sheet that is now accepted no longer reports its old reason.
    entry.refusal.clear();
    entry.toc = IsSheetImage(entry.info.path) ? SheetToc(entry.info.path, entry.refusal)
                                              : ImageToc(entry.info);
    return entry.toc.has_value();
  }
  // A drive that cannot tell (a negative answer) keeps its TOC.
  if (entry.device && entry.toc && cdio_get_media_changed(entry.device.get()) <= 0) return true;
  // Reached when there is no handle, no cached TOC or a reported change. A failed open leaves no
  // TOC, so the next call tries again.
  entry.device = OpenDrive(entry.info);
  entry.toc = entry.device ? TocOf(entry.device.get()) : std::nullopt;
  return entry.toc.has_value();
}

}  // namespace qm::audio
