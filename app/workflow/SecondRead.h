// The second read where the database cannot vouch: on a physical drive, each track no
// pressing confirms is read once more after the rip and the two reads are compared by
// their CRC32. Disc images are never read twice (they hold what was read already).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/AccurateRip.h"

namespace qm::workflow {

// A physical drive, and double_lecture not 0 in config.ini (default 1). The disc then
// stays in the drive after the rip until the verification has read it again.
bool DoubleLectureActive(const std::filesystem::path& config_ini, int drive);

enum class DeuxiemeLecture { kAucune, kIdentique, kDifferente, kImpossible };

// What the grid, the log and the report add to the verdict; empty for kAucune.
std::u16string TexteDeuxiemeLecture(DeuxiemeLecture lecture);

// Reads again track `pistes[i]` of `drive` for each i where `confirmee[i]` is false and the
// first read's checksums `sommes[i]` are known; `stop` ends it early (the tracks not read
// again then stay kAucune). A second read that lost sectors is never identical.
std::vector<DeuxiemeLecture> RelireNonConfirmees(
    uint32_t drive, const std::vector<uint32_t>& pistes,
    const std::vector<std::optional<platform::TrackChecksums>>& sommes,
    const std::vector<bool>& confirmee, const std::function<bool()>& stop);

}  // namespace qm::workflow
