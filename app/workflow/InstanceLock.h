// One running copy of the program per program folder. The instance name is
// "Riz_oreredev" followed by the program folder with its letters a to z in upper
// case and a trailing "/"; the lock is an advisory flock on a file whose name is
// derived from it, in $XDG_RUNTIME_DIR or /tmp. The kernel releases it when the
// process ends, however it ends. The copy that holds the lock listens beside it for
// a second copy's request to bring its window to the front.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/workflow/InstanceChannel.h"
#include "common/UniqueFd.h"

namespace qm::workflow {

std::string NomInstance(const std::filesystem::path& program_folder);

// The lock file of an instance name: a fixed prefix and a hash of the name, so that
// any folder gives a valid, short file name.
std::filesystem::path FichierVerrouInstance(const std::string& nom_instance);
// The socket of the instance's window requests, beside its lock file.
std::filesystem::path FichierCanalInstance(const std::string& nom_instance);

class InstanceLock {
 public:
  explicit InstanceLock(std::filesystem::path program_folder);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when another copy from the same folder holds the lock, or when the lock
  // cannot be taken; otherwise this object holds it from now on.
  bool instance_deja_lancee();

  // In the copy that holds the lock: the descriptor to watch for a second copy's
  // requests (-1 when there is no channel), and whether one asked for the window
  // since the last call.
  int CanalFd() const;
  bool DemandePremierPlanRecue();
  // In a second copy: asks the copy that holds the lock to bring its window to the
  // front; false when it does not listen.
  bool DemanderPremierPlan() const;

 private:
  std::filesystem::path program_folder_;
  UniqueFd lock_;  // the locked file, held while this copy runs
  // Declared after the lock: its name goes before the lock is released.
  std::optional<CanalPremierPlan> canal_;
};

}  // namespace qm::workflow
