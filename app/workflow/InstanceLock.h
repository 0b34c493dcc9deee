// One running copy of the program per program folder. The instance name is
// "Riz_oreredev" followed by the program folder with its letters a to z in upper
// case and a trailing "/"; the lock is an advisory flock on a file whose name is
// derived from it, in $XDG_RUNTIME_DIR or /tmp. The kernel releases it when the
// process ends, however it ends.
#pragma once

#include <filesystem>
#include <string>

#include "common/UniqueFd.h"

namespace qm::workflow {

std::string NomInstance(const std::filesystem::path& program_folder);

// The lock file of an instance name: a fixed prefix and a hash of the name, so that
// any folder gives a valid, short file name.
std::filesystem::path FichierVerrouInstance(const std::string& nom_instance);

class InstanceLock {
 public:
  explicit InstanceLock(std::filesystem::path program_folder);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when another copy from the same folder holds the lock, or when the lock
  // cannot be taken; otherwise this object holds it from now on.
  bool instance_deja_lancee();

 private:
  std::filesystem::path program_folder_;
  UniqueFd lock_;  // the locked file, held while this copy runs
};

}  // namespace qm::workflow
