// What the drive seam (DriveSeam.cpp) reads from QM_DRIVE_SEAM: the disc image in each
// of its drives and how chosen sectors behave when read.
//
//   QM_DRIVE_SEAM="IMAGE[|RULE]...[;IMAGE[|RULE]...]..."
//
// Drive k (from 0) is the k-th entry, listed as the device /dev/qm-seam<k>. A rule names
// sectors, one (A) or an inclusive range (A-B), numbered as the image's handle numbers
// them (libcdio's logical sectors):
//   fail:A-B     every read request that covers one of them fails
//   failN:A-B    a request covering one of them fails until each such sector has been
//                in N failed requests; then they read
//   jitter:A-B   a request covering one of them returns the audio of its sectors shifted
//                by a few samples, a different shift at each request (sometimes none)
//   unstable:A-B they read, but differently at every request (noise), as a sector the
//                drive cannot lock on
// An entry with a malformed rule holds no disc.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::test::seam {

enum class Fault { kFail, kJitter, kUnstable };

struct SectorRule {
  Fault fault = Fault::kFail;
  int32_t first = 0;
  int32_t last = 0;   // inclusive
  int failures = 0;   // kFail: failed requests before the sectors read; 0 = never read
  bool Covers(int32_t lsn, uint32_t count) const {
    return first < int64_t{lsn} + count && last >= lsn;
  }
};

struct DriveEntry {
  std::string image;
  std::vector<SectorRule> rules;
};

// The entry of drive `index` in `variable`, as text; nothing past the last entry.
std::optional<std::string_view> EntryText(std::string_view variable, size_t index);

// How many entries `variable` holds.
size_t EntryCount(std::string_view variable);

// The entry parsed; nothing when a rule is malformed or the image is missing.
std::optional<DriveEntry> ParseEntry(std::string_view text);

}  // namespace qm::test::seam
