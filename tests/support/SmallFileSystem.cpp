/*
 * EntrerEspaceDeMontagePrive unshares the mount namespace, marks every mount under / private and
 * records success in g_espace_prive. A SmallFileSystem mounts its tmpfs only after that succeeded.
 * Monte() tells whether the mount took, and the destructor detaches it.
 */
#include "tests/support/SmallFileSystem.h"

#include <sched.h>
#include <sys/mount.h>

#include <string>
#include <system_error>

namespace qm::test {
namespace {

bool g_espace_prive = false;

}  // namespace

bool EntrerEspaceDeMontagePrive() {
  g_espace_prive =
      unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return g_espace_prive;
}

SmallFileSystem::SmallFileSystem(std::filesystem::path folder, uint64_t bytes)
    : folder_(std::move(folder)) {
  if (!g_espace_prive) return;
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  const std::string options = "size=" + std::to_string(bytes);
  monte_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
  if (monte_) umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace qm::test
