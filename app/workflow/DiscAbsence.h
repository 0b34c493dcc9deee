// Why a scan has no disc to identify, in words that name the drive and the cause: no
// drive at all, a disc image whose sheet is refused (its file and line), or a drive
// without a readable disc. The scan then asks no server: a query without a disc
// identification means nothing to any of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qm::workflow {

inline constexpr char16_t kScanWithoutDriveMessage[] =
    u"Il n'y a pas de lecteur CD ou DVD : aucun disque ne peut être scanné.";

// The message for the drive `drive` (-1: none selected) of `drives` (device or image
// paths), whose CDDB identification read as `identification`; nothing when there is
// a disc to look up.
std::optional<std::u16string> RaisonSansDisque(const std::vector<std::string>& drives, int drive,
                                               const std::string& identification);

}  // namespace qm::workflow
