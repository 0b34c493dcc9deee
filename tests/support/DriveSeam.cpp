// A preload library (LD_PRELOAD) that makes disc images look like physical CD drives to
// whatever reads them through libcdio, and makes chosen sectors read as a damaged disc
// reads in a drive. It replaces libcdio's own device functions: the device list, opening a
// device, reading audio sectors, the drive's inquiry and media-change state, and the tray
// commands. Everything else a handle is asked goes to libcdio's image driver underneath.
// The drives, their images and the faults come from QM_DRIVE_SEAM (DriveSeamRules.h), read
// at every call; without it every call goes to libcdio unchanged.
//
// A drive's disc changes when its image in QM_DRIVE_SEAM changes or its tray is opened or
// closed: handles opened before then fail every read, and report a media change. A drive
// whose tray is open has no disc: it cannot be opened.
#include <cdio/cdio.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/DriveSeamRules.h"

namespace {

using namespace qm::test::seam;

constexpr char kDevicePrefix[] = "/dev/qm-seam";
constexpr uint32_t kSectorBytes = CDIO_CD_FRAMESIZE_RAW;
constexpr int32_t kSampleBytes = 4;
// The shifts of successive jittered requests, in samples: small, both ways, sometimes none.
constexpr std::array<int32_t, 8> kJitterSamples = {0, 17, -9, 42, -31, 0, 5, -60};

template <typename Function>
Function* Real(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

struct Drive {
  std::string entry;  // its text in QM_DRIVE_SEAM when last looked at
  std::optional<DriveEntry> disc;
  std::map<int32_t, int> failures;  // failed requests per sector of a failN rule
  size_t jitteredRequests = 0;
  uint32_t noise = 1;  // the state of the unstable sectors' noise
  bool trayOpen = false;
  uint64_t generation = 0;  // one more at every change of disc
};

struct OpenHandle {
  size_t drive = 0;
  uint64_t generation = 0;
};

std::mutex g_mutex;
std::vector<Drive> g_drives;
uint64_t g_failedRequests = 0;  // every request a rule made fail, since the start
std::map<const CdIo_t*, OpenHandle> g_handles;

const char* Variable() { return std::getenv("QM_DRIVE_SEAM"); }

// The drive number of a seam device name.
std::optional<size_t> DriveIndex(const char* source) {
  const char* variable = Variable();
  if (variable == nullptr || source == nullptr) return std::nullopt;
  const std::string_view name(source);
  const std::string_view prefix(kDevicePrefix);
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return std::nullopt;
  size_t index = 0;
  for (const char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + static_cast<size_t>(c - '0');
  }
  if (index >= EntryCount(variable)) return std::nullopt;
  return index;
}

// The drive as QM_DRIVE_SEAM now describes it; called with g_mutex held.
Drive& Current(size_t index) {
  if (g_drives.size() <= index) g_drives.resize(index + 1);
  Drive& drive = g_drives[index];
  const char* variable = Variable();
  const std::string entry(EntryText(variable != nullptr ? variable : "", index).value_or(""));
  if (entry != drive.entry) {
    const auto disc = ParseEntry(entry);
    const std::string image = disc ? disc->image : std::string();
    if (!drive.disc || image != drive.disc->image) {
      ++drive.generation;  // another disc, in a closed tray
      drive.trayOpen = false;
    }
    drive.entry = entry;
    drive.disc = disc;
    drive.failures.clear();
    drive.jitteredRequests = 0;
    drive.noise = 1;
  }
  return drive;
}

driver_id_t ImageDriver(const std::string& image) {
  if (image.ends_with(".toc")) return DRIVER_CDRDAO;
  if (image.ends_with(".nrg")) return DRIVER_NRG;
  return DRIVER_BINCUE;
}

// The drive's handle if `cd` is one whose disc is still in it; called with g_mutex held.
Drive* InsertedDisc(const CdIo_t* cd) {
  const auto found = g_handles.find(cd);
  if (found == g_handles.end()) return nullptr;
  Drive& drive = Current(found->second.drive);
  if (drive.trayOpen || !drive.disc || drive.generation != found->second.generation) {
    return nullptr;
  }
  return &drive;
}

// Whether a request for [lsn, lsn + count) fails, counting it against the failN sectors.
bool RequestFails(Drive& drive, lsn_t lsn, uint32_t count) {
  bool fails = false;
  for (const SectorRule& rule : drive.disc->rules) {
    if (rule.fault != Fault::kFail || !rule.Covers(lsn, count)) continue;
    if (rule.failures == 0) {
      fails = true;
      continue;
    }
    const int32_t first = std::max<int32_t>(rule.first, lsn);
    const int32_t last = static_cast<int32_t>(std::min<int64_t>(rule.last, int64_t{lsn} + count - 1));
    for (int32_t sector = first; sector <= last; ++sector) {
      fails |= drive.failures[sector] < rule.failures;
    }
  }
  if (!fails) return false;
  ++g_failedRequests;
  for (const SectorRule& rule : drive.disc->rules) {
    if (rule.fault != Fault::kFail || rule.failures == 0 || !rule.Covers(lsn, count)) continue;
    for (int32_t sector = std::max<int32_t>(rule.first, lsn);
         sector <= rule.last && sector < int64_t{lsn} + count; ++sector) {
      int& failed = drive.failures[sector];
      failed = std::min(failed + 1, rule.failures);
    }
  }
  return true;
}

bool Covered(const Drive& drive, Fault fault, lsn_t lsn, uint32_t count) {
  return std::any_of(drive.disc->rules.begin(), drive.disc->rules.end(), [&](const SectorRule& r) {
    return r.fault == fault && r.Covers(lsn, count);
  });
}

// Noise over the unstable sectors of a request that was read.
void Unsettle(Drive& drive, uint8_t* out, lsn_t lsn, uint32_t count) {
  for (const SectorRule& rule : drive.disc->rules) {
    if (rule.fault != Fault::kUnstable || !rule.Covers(lsn, count)) continue;
    const int32_t first = std::max<int32_t>(rule.first, lsn);
    const int64_t end = std::min<int64_t>(int64_t{rule.last} + 1, int64_t{lsn} + count);
    for (int64_t sector = first; sector < end; ++sector) {
      uint8_t* at = out + static_cast<size_t>(sector - lsn) * kSectorBytes;
      for (uint32_t i = 0; i < kSectorBytes; ++i) {
        drive.noise = drive.noise * 1664525u + 1013904223u;
        at[i] = static_cast<uint8_t>(drive.noise >> 24);
      }
    }
  }
}

using ReadSectors = driver_return_code_t(const CdIo_t*, void*, lsn_t, uint32_t);

// The audio of [lsn, lsn + count) as read `shift` samples further on; silence beyond the
// sectors the image holds.
void ReadShifted(const CdIo_t* cd, uint8_t* out, lsn_t lsn, uint32_t count, int32_t shift) {
  static ReadSectors* const read = Real<ReadSectors>("cdio_read_audio_sectors");
  // One sector more on each side than asked, enough for any shift in kJitterSamples.
  std::vector<uint8_t> around((size_t{count} + 2) * kSectorBytes, 0);
  for (uint32_t i = 0; i < count + 2; ++i) {
    const lsn_t sector = lsn - 1 + static_cast<lsn_t>(i);
    uint8_t* at = around.data() + size_t{i} * kSectorBytes;
    if (sector < 0 || read(cd, at, sector, 1) != DRIVER_OP_SUCCESS) std::memset(at, 0, kSectorBytes);
  }
  std::memcpy(out, around.data() + kSectorBytes + shift * kSampleBytes, size_t{count} * kSectorBytes);
}

char* Copy(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

extern "C" {

// For benchmarks and tests (found with dlsym): how many read requests the rules made
// fail since the process started.
uint64_t qm_drive_seam_failed_requests() {
  std::lock_guard lock(g_mutex);
  return g_failedRequests;
}

// The seam's drives, in place of the machine's, whenever QM_DRIVE_SEAM is set. The list
// is freed by cdio_free_device_list, hence malloc.
char** cdio_get_devices(driver_id_t driver) {
  const char* variable = Variable();
  if (variable == nullptr || (driver != DRIVER_DEVICE && driver != DRIVER_LINUX)) {
    return Real<char**(driver_id_t)>("cdio_get_devices")(driver);
  }
  const size_t count = EntryCount(variable);
  char** list = static_cast<char**>(std::calloc(count + 1, sizeof(char*)));
  for (size_t i = 0; i < count; ++i) list[i] = Copy(kDevicePrefix + std::to_string(i));
  return list;
}

CdIo_t* cdio_open_am(const char* source, driver_id_t driver, const char* access_mode) {
  static auto* const open = Real<CdIo_t*(const char*, driver_id_t, const char*)>("cdio_open_am");
  const auto index = DriveIndex(source);
  if (!index) return open(source, driver, access_mode);
  std::lock_guard lock(g_mutex);
  const Drive& drive = Current(*index);
  if (drive.trayOpen || !drive.disc) return nullptr;
  CdIo_t* cd = open(drive.disc->image.c_str(), ImageDriver(drive.disc->image), nullptr);
  if (cd != nullptr) g_handles[cd] = {*index, drive.generation};
  return cd;
}

CdIo_t* cdio_open(const char* source, driver_id_t driver) {
  return cdio_open_am(source, driver, nullptr);
}

void cdio_destroy(CdIo_t* cd) {
  {
    std::lock_guard lock(g_mutex);
    g_handles.erase(cd);
  }
  Real<void(CdIo_t*)>("cdio_destroy")(cd);
}

driver_return_code_t cdio_read_audio_sectors(const CdIo_t* cd, void* buffer, lsn_t lsn,
                                             uint32_t count) {
  static ReadSectors* const read = Real<ReadSectors>("cdio_read_audio_sectors");
  std::unique_lock lock(g_mutex);
  if (g_handles.find(cd) == g_handles.end()) {
    lock.unlock();
    return read(cd, buffer, lsn, count);
  }
  Drive* drive = InsertedDisc(cd);
  if (drive == nullptr || RequestFails(*drive, lsn, count)) return DRIVER_OP_ERROR;
  if (Covered(*drive, Fault::kJitter, lsn, count)) {
    const int32_t shift = kJitterSamples[drive->jitteredRequests++ % kJitterSamples.size()];
    ReadShifted(cd, static_cast<uint8_t*>(buffer), lsn, count, shift);
    return DRIVER_OP_SUCCESS;
  }
  const driver_return_code_t result = read(cd, buffer, lsn, count);
  if (result == DRIVER_OP_SUCCESS) Unsettle(*drive, static_cast<uint8_t*>(buffer), lsn, count);
  return result;
}

driver_return_code_t cdio_read_audio_sector(const CdIo_t* cd, void* buffer, lsn_t lsn) {
  return cdio_read_audio_sectors(cd, buffer, lsn, 1);
}

int cdio_get_media_changed(CdIo_t* cd) {
  {
    std::lock_guard lock(g_mutex);
    const auto found = g_handles.find(cd);
    if (found != g_handles.end()) {
      return Current(found->second.drive).generation != found->second.generation ? 1 : 0;
    }
  }
  return Real<int(CdIo_t*)>("cdio_get_media_changed")(cd);
}

bool cdio_get_hwinfo(const CdIo_t* cd, cdio_hwinfo_t* info) {
  std::optional<size_t> index;
  {
    std::lock_guard lock(g_mutex);
    const auto found = g_handles.find(cd);
    if (found != g_handles.end()) index = found->second.drive;
  }
  if (!index) return Real<bool(const CdIo_t*, cdio_hwinfo_t*)>("cdio_get_hwinfo")(cd, info);
  *info = {};
  std::strncpy(info->psz_vendor, "QMSEAM", CDIO_MMC_HW_VENDOR_LEN);
  std::strncpy(info->psz_model, ("Drive " + std::to_string(*index)).c_str(), CDIO_MMC_HW_MODEL_LEN);
  std::strncpy(info->psz_revision, "1.0", CDIO_MMC_HW_REVISION_LEN);
  return true;
}

bool cdio_is_device(const char* source, driver_id_t driver) {
  if (DriveIndex(source)) return true;
  return Real<bool(const char*, driver_id_t)>("cdio_is_device")(source, driver);
}

driver_return_code_t cdio_eject_media_drive(const char* device) {
  const auto index = DriveIndex(device);
  if (!index) return Real<driver_return_code_t(const char*)>("cdio_eject_media_drive")(device);
  std::lock_guard lock(g_mutex);
  Drive& drive = Current(*index);
  if (!drive.trayOpen) ++drive.generation;
  drive.trayOpen = true;
  return DRIVER_OP_SUCCESS;
}

driver_return_code_t cdio_close_tray(const char* device, driver_id_t* driver) {
  const auto index = DriveIndex(device);
  if (!index) {
    return Real<driver_return_code_t(const char*, driver_id_t*)>("cdio_close_tray")(device, driver);
  }
  std::lock_guard lock(g_mutex);
  Drive& drive = Current(*index);
  if (drive.trayOpen) ++drive.generation;
  drive.trayOpen = false;
  return DRIVER_OP_SUCCESS;
}

}  // extern "C"
