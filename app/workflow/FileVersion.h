// The program's own file version. The build stores it in the executable as an ELF
// note (section ".note.quavermill.version", owner "Quavermill", type 1) whose 8-byte
// body holds two 32-bit numbers: major << 16 | minor, then release << 16 | build.
// `lire_version_fichier` reads it back from the file on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qm::workflow {

inline constexpr char kVersionNoteSection[] = ".note.quavermill.version";
inline constexpr char kVersionNoteOwner[] = "Quavermill";
inline constexpr uint32_t kVersionNoteType = 1;

// "major.minor.release.build" in decimal, or an empty string when the file is not an
// ELF file or holds no such note.
std::string lire_version_fichier(const std::filesystem::path& path);

}  // namespace qm::workflow
