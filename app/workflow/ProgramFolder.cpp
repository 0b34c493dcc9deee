#include "app/workflow/ProgramFolder.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace qm::workflow {

std::filesystem::path CheminExecutable() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe;
}

std::filesystem::path DossierProgramme() {
  const char* home = std::getenv("QM_RIPPER_HOME");
  if (home != nullptr && *home != '\0') {
    std::string folder(home);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return std::filesystem::path(folder);
  }
  return CheminExecutable().parent_path();
}

std::string AvecSeparateurFinal(const std::filesystem::path& folder) {
  std::string text = folder.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text != "/") text += '/';
  return text;
}

}  // namespace qm::workflow
