// The room a rip needs in the temporary folder, and what the window says when the
// folder has too little or runs out during the rip. The estimate is the disc's audio at
// the encoder's 320 kbit/s, plus for every track the cover the send embeds in its tags,
// plus a margin for the tags, the rip's report and the send's record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qm::workflow {

// Bytes per second of audio at the encoder's 320 kbit/s.
inline constexpr uint64_t kOctetsMp3ParSeconde = 320000 / 8;
// Room kept for each track's tags, and for the files beside the tracks.
inline constexpr uint64_t kMargeParPiste = 16 * 1024;
inline constexpr uint64_t kMargeDossier = 1024 * 1024;
// Below this much free room the encoder's next writes fail: the folder is full.
inline constexpr uint64_t kPlaceEpuisee = 16 * 1024;

// The bytes this process may still write in the file system of `folder`; nothing
// when unknown.
std::optional<uint64_t> PlaceLibre(const std::filesystem::path& folder);

// True when the folder's file system is known to have (almost) no room left.
bool DossierPlein(const std::filesystem::path& folder);

// The room a rip of `secondes` of audio in `pistes` tracks needs, with a cover file of
// `octets_jaquette` (0: none) embedded in each.
uint64_t PlaceNecessaire(double secondes, size_t pistes, uint64_t octets_jaquette);

// Bytes as whole megabytes (MiB), rounded up or down.
uint64_t MegaOctetsArrondisHaut(uint64_t octets);
uint64_t MegaOctetsArrondisBas(uint64_t octets);

// The question before a rip that may not fit (Yes rips all the same).
std::u16string QuestionPlaceInsuffisante(const std::filesystem::path& folder, uint64_t necessaire,
                                         uint64_t libre);

// The end of a rip that ran out of room: the tracks cut short and those not ripped.
std::u16string MessagePlusDePlace(const std::filesystem::path& folder,
                                  const std::vector<int>& incompletes,
                                  const std::vector<int>& non_ripees);

}  // namespace qm::workflow
