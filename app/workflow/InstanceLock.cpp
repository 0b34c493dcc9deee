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
  return "Riz_oreredev" + AsciiUpper(AvecSeparateurFinal(program_folder));
}

std::filesystem::path FichierVerrouInstance(const std::string& nom_instance) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a, 64 bits
  for (const unsigned char c : nom_instance) {
    hash = (hash ^ c) * 1099511628211ull;
  }
  char name[48];
  std::snprintf(name, sizeof name, "Riz_oreredev-%016llx.lock",
                static_cast<unsigned long long>(hash));
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::filesystem::path folder =
      runtime != nullptr && *runtime != '\0' ? std::filesystem::path(runtime) : "/tmp";
  return folder / name;
}

InstanceLock::InstanceLock(std::filesystem::path program_folder)
    : program_folder_(std::move(program_folder)) {}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::instance_deja_lancee() {
  if (lock_) return false;
  const std::filesystem::path file = FichierVerrouInstance(NomInstance(program_folder_));
  UniqueFd fd(open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd || flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return true;
  lock_ = std::move(fd);
  return false;
}

}  // namespace qm::workflow
