/*
 * Finds the running executable and chooses the program's folders in this order: QM_RIPPER_HOME,
 * then the executable's folder when it is writable and outside /usr, then the XDG configuration
 * and cache folders. The environment is read at each call, so the answer follows its current
 * values.
 */
#include "app/workflow/ProgramFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <system_error>

namespace qm::workflow {

std::filesystem::path CheminExecutable() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe;
}

namespace {

constexpr char kApplicationFolder[] = "quavermill-ripper";

std::optional<std::filesystem::path> ProgramHome() {
  const char* home = std::getenv("QM_RIPPER_HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  std::string folder(home);
  // Each backslash becomes a slash, so a\b names the folder a/b.
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return std::filesystem::path(folder);
}

std::filesystem::path UserHome() {
  const char* home = std::getenv("HOME");
  // HOME is used only when it is absolute; otherwise the password entry of the real user is used,
  // then / when that entry has none.
  if (home != nullptr && *home == '/') return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
}

// An XDG base folder: the variable when it holds an absolute path, else the default
// under the home folder.
std::filesystem::path XdgFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && *value == '/') return value;
  return UserHome() / fallback;
}

// An executable under /usr was installed by the package manager: its folder is not the
// program's to write, even for root, who may write anywhere.
bool ProgramMayWriteIn(const std::filesystem::path& folder) {
  // Normalising first makes /usr/./bin match, while /usrlocal does not, since the prefix test
  // needs /usr/.
  const std::string text = folder.lexically_normal().string();
  if (text == "/usr" || text.rfind("/usr/", 0) == 0) return false;
  // access checks with the real user's rights.
  return access(folder.c_str(), W_OK) == 0;
}

}  // namespace

DossiersProgramme DossiersDuProgramme(const std::filesystem::path& executable_folder) {
  if (const auto home = ProgramHome()) return DossiersProgramme(*home);
  if (ProgramMayWriteIn(executable_folder)) return DossiersProgramme(executable_folder);
  return DossiersProgramme(XdgFolder("XDG_CONFIG_HOME", ".config") / kApplicationFolder,
                           XdgFolder("XDG_CACHE_HOME", ".cache") / kApplicationFolder);
}

std::filesystem::path CheminExempleConfig(const std::filesystem::path& executable_folder) {
  const std::filesystem::path example =
      (executable_folder / QM_DOC_FROM_PROGRAM / "config.ini.example").lexically_normal();
  std::error_code ignored;
  // Any error of the check counts as no file.
  return std::filesystem::is_regular_file(example, ignored) ? example : std::filesystem::path();
}

std::string AvecSeparateurFinal(const std::filesystem::path& folder) {
  std::string text = folder.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text != "/") text += '/';
  return text;
}

}  // namespace qm::workflow
