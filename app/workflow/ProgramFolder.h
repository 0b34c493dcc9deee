// Where the program keeps its files: config.ini, the temporary folder "Temp", the
// marker file of a failing request and the instance lock all live in the program
// folder. It is the executable's folder, or the folder named by QM_RIPPER_HOME. An
// installed program cannot write beside its executable: its files then go to the
// places of the desktop's conventions, config.ini under the configuration folder and
// the rest under the cache folder.
#pragma once

#include <filesystem>
#include <string>

namespace qm::workflow {

// The running executable (from /proc/self/exe); empty when it cannot be read.
std::filesystem::path CheminExecutable();

// The folder of config.ini and the folder of everything else. Made from one folder,
// both are that folder.
struct DossiersProgramme {
  DossiersProgramme(std::filesystem::path dossier)  // one folder for all
      : configuration(dossier), travail(std::move(dossier)) {}
  DossiersProgramme(std::filesystem::path config, std::filesystem::path work)
      : configuration(std::move(config)), travail(std::move(work)) {}

  std::filesystem::path configuration;  // config.ini
  std::filesystem::path travail;        // Temp, the marker file, the instance lock
};

// QM_RIPPER_HOME when set and not empty ("\" read as "/") for both, else the
// executable's folder `executable_folder` for both, unless it is not writable or lies
// under /usr (where the package manager installs programs): then
// $XDG_CONFIG_HOME/quavermill-ripper and $XDG_CACHE_HOME/quavermill-ripper (defaults
// ~/.config and ~/.cache; a relative value is ignored, as the convention says).
DossiersProgramme DossiersDuProgramme(const std::filesystem::path& executable_folder);

// The commented example config.ini that the package installs with the program's
// documents (share/doc/quavermill-ripper, found from the installed program's folder
// `executable_folder`); empty when there is none, as in a build tree.
std::filesystem::path CheminExempleConfig(const std::filesystem::path& executable_folder);

// The folder as text with exactly one trailing "/", as the instance name and the
// update check want it.
std::string AvecSeparateurFinal(const std::filesystem::path& folder);

}  // namespace qm::workflow
