// The program's start: reading the catalogue address (`lire_config`) when the window
// is created, and the first activation (`FormActivate`): one copy per program folder,
// the address check, the version in the caption, and the update check that hands
// over to the update program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/workflow/InstanceLock.h"
#include "app/workflow/WorkflowContext.h"

namespace qm::workflow {

inline constexpr char16_t kProgramCaption[] = u"Quavermill Ripper";
inline constexpr char16_t kNoServerAddressMessage[] =
    u"Erreur l'adresse du serveur n'a pas été saisie dans le fichier config.ini.";

inline constexpr char16_t kExpectedConfigHeading[] = u"Fichier attendu : ";
inline constexpr char16_t kConfigExampleHeading[] = u"Exemple commenté : ";

// kNoServerAddressMessage; when config.ini is not kept in the program folder (an
// installed program), followed by a line that says where it is expected, and by one
// that names the commented example config.ini when `exemple` is not empty; when the
// file is there, followed by a line that names it and says why it gave no address (it
// cannot be read, it has no [Param] section, the key is missing or empty).
std::u16string MessageAdresseManquante(const RipperState& state,
                                       const std::filesystem::path& exemple);

// adresse_serveur_qm of section "Param" of config.ini, without the "/" that may end it
// (the paths appended begin with one); empty when missing.
std::string lire_config(const std::filesystem::path& config_ini);

// Nothing for an address that starts with "http://" or "https://" (any case); else the
// message that names it, the file it comes from and what is expected.
std::optional<std::u16string> AdresseServeurRefusee(const std::string& adresse,
                                                    const std::filesystem::path& config_ini);

enum class Activation {
  kContinue,  // the window goes on running
  kEnd,       // the application ends (a second copy, no address, an update)
};

// Runs once, at the window's first activation. `executable` is the running program,
// whose version goes into the caption. A second copy asks the running one to bring
// its window to the front, and ends.
Activation FormActivate(const WorkflowContext& ctx, InstanceLock& lock,
                        const std::filesystem::path& executable);

// Starts the update program detached, with its two arguments; false when it could
// not be started.
bool LancerMiseAJour(const std::filesystem::path& updater, const std::string& version);

}  // namespace qm::workflow
