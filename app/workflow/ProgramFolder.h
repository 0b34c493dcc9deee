// Where the program keeps its files: config.ini, the temporary folder "Temp", the
// marker file of a failing request and the instance lock all live in the program
// folder. It is the executable's folder, or the folder named by QM_RIPPER_HOME.
#pragma once

#include <filesystem>
#include <string>

namespace qm::workflow {

// The running executable (from /proc/self/exe); empty when it cannot be read.
std::filesystem::path CheminExecutable();

// QM_RIPPER_HOME when set and not empty ("\" read as "/"), else the executable's folder.
std::filesystem::path DossierProgramme();

// The folder as text with exactly one trailing "/", as the instance name and the
// update check want it.
std::string AvecSeparateurFinal(const std::filesystem::path& folder);

}  // namespace qm::workflow
