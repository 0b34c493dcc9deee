/*
 * Derives the per-folder instance name and, from it, the lock and socket paths, then takes the
 * lock. The CanalPremierPlan is built only once flock is held, so its removal of a leftover socket
 * cannot hit a live copy.
 */
#include "app/workflow/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/workflow/ProgramFolder.h"
#include "common/TextRules.h"

namespace qm::workflow {

std::string NomInstance(const std::filesystem::path& program_folder) {
  // For the folder /opt/qm, the name is Riz_oreredev/OPT/QM/.
  return "Riz_oreredev" + AsciiUpper(AvecSeparateurFinal(program_folder));
}

namespace {

// A file of the instance in $XDG_RUNTIME_DIR or /tmp: a fixed prefix and a hash of
// the name, so that any folder gives a valid, short file name.
std::filesystem::path FichierInstance(const std::string& nom_instance, const char* extension) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a, 64 bits
  for (const unsigned char c : nom_instance) {
    hash = (hash ^ c) * 1099511628211ull;
  }
  char name[48];
  // The name takes at most 34 characters (a 13-character prefix, 16 hex digits, a dot and a
  // 4-letter extension), well within the 48-byte buffer.
  std::snprintf(name, sizeof name, "Riz_oreredev-%016llx.%s",
                static_cast<unsigned long long>(hash), extension);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::filesystem::path folder =
      runtime != nullptr && *runtime != '\0' ? std::filesystem::path(runtime) : "/tmp";
  return folder / name;
}

}  // namespace

std::filesystem::path FichierVerrouInstance(const std::string& nom_instance) {
  return FichierInstance(nom_instance, "lock");
}

std::filesystem::path FichierCanalInstance(const std::string& nom_instance) {
  return FichierInstance(nom_instance, "sock");
}

InstanceLock::InstanceLock(std::filesystem::path program_folder)
    : program_folder_(std::move(program_folder)) {}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::instance_deja_lancee() {
  // A second call in the copy that already holds the lock reports no other copy and does not open
  // the file again.
  if (lock_) return false;
  const std::filesystem::path file = FichierVerrouInstance(NomInstance(program_folder_));
  // O_NOFOLLOW makes open fail on a symbolic link at the name, and that counts as a lock not
  // taken.
  UniqueFd fd(open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd || flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return true;
  lock_ = std::move(fd);
  canal_.emplace(FichierCanalInstance(NomInstance(program_folder_)));
  return false;
}

int InstanceLock::CanalFd() const { return canal_ ? canal_->fd() : -1; }

bool InstanceLock::DemandePremierPlanRecue() { return canal_ && canal_->DemandeRecue(); }

bool InstanceLock::DemanderPremierPlan() const {
  return workflow::DemanderPremierPlan(FichierCanalInstance(NomInstance(program_folder_)));
}

}  // namespace qm::workflow
