// The program's file version, stored in the executable as an ELF note that
// lire_version_fichier reads back from the file. The numbers come from the build
// (the project's VERSION in CMake).
#include <cstdint>

namespace {

struct VersionNote {
  uint32_t namesz;
  uint32_t descsz;
  uint32_t type;
  char name[12];  // "Quavermill" and its NUL, padded to 4 bytes
  uint32_t ms;    // major << 16 | minor
  uint32_t ls;    // release << 16 | build
};

[[gnu::used, gnu::section(".note.quavermill.version"), gnu::aligned(4)]]
const VersionNote kVersionNote = {
    11, 8, 1, "Quavermill",
    (uint32_t{QM_VERSION_MAJOR} << 16) | uint32_t{QM_VERSION_MINOR},
    (uint32_t{QM_VERSION_PATCH} << 16) | uint32_t{QM_VERSION_TWEAK}};

}  // namespace
