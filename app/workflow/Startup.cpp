#include "app/workflow/Startup.h"

#include <signal.h>
#include <spawn.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "app/update/Recup.h"
#include "app/workflow/FileVersion.h"
#include "app/workflow/FolderAccess.h"
#include "app/workflow/ProgramFolder.h"
#include "common/IniFile.h"
#include "common/TextCodec.h"
#include "common/TextRules.h"

extern char** environ;

namespace qm::workflow {

std::string lire_config(const std::filesystem::path& config_ini) {
  std::string adresse = IniFile::Load(config_ini).ReadString("Param", "adresse_serveur_qm", "");
  while (adresse.ends_with('/')) adresse.pop_back();
  return adresse;
}

std::optional<std::u16string> AdresseServeurRefusee(const std::string& adresse,
                                                    const std::filesystem::path& config_ini) {
  const std::string debut = AsciiLower(adresse.substr(0, 8));
  if (debut.starts_with("http://") || debut.starts_with("https://")) return std::nullopt;
  return u"L'adresse du serveur « " + text::DecodeUtf8(adresse) + u" » (clé adresse_serveur_qm "
         u"du fichier " + text::DecodeUtf8(config_ini.string()) +
         u") n'est pas une adresse web : elle doit commencer par http:// ou https://, par "
         u"exemple http://quavermill.exemple.fr.";
}

namespace {

// Why the config.ini that is there gave no server address; nothing when it is missing.
std::optional<std::u16string> CauseSansAdresse(const std::filesystem::path& config_ini) {
  const std::u16string fichier = u"Fichier lu : " + text::DecodeUtf8(config_ini.string());
  const int error = IniFile::OpenError(config_ini);
  if (error == ENOENT) return std::nullopt;
  if (error != 0) {
    return fichier + u" : il ne peut pas être lu (" + text::DecodeUtf8(std::strerror(error)) +
           u").";
  }
  if (!IniFile::Load(config_ini).HasSection("Param")) {
    return fichier + u" : il n'a pas de section [Param], où la clé adresse_serveur_qm est "
                     u"attendue.";
  }
  return fichier + u" : sa section [Param] n'a pas de clé adresse_serveur_qm remplie.";
}

// The spawn attributes of the update program: a session of its own, so that it
// outlives this process and the terminal or desktop session that started it, and no
// blocked signal inherited from this program's threads.
class UpdaterSpawnAttributes {
 public:
  UpdaterSpawnAttributes() {
    initialised_ = posix_spawnattr_init(&attributes_) == 0;
    sigset_t none;
    sigemptyset(&none);
    ready_ = initialised_ && posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
             posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK) == 0;
  }
  ~UpdaterSpawnAttributes() {
    if (initialised_) posix_spawnattr_destroy(&attributes_);
  }
  UpdaterSpawnAttributes(const UpdaterSpawnAttributes&) = delete;
  UpdaterSpawnAttributes& operator=(const UpdaterSpawnAttributes&) = delete;

  // Nothing when the attributes could not be set.
  const posix_spawnattr_t* get() const { return ready_ ? &attributes_ : nullptr; }

 private:
  posix_spawnattr_t attributes_;
  bool initialised_ = false;
  bool ready_ = false;
};

}  // namespace

bool LancerMiseAJour(const std::filesystem::path& updater, const std::string& version) {
  // posix_spawn, not fork: this process runs threads (Qt's, libcurl's), and a forked
  // copy of it could not safely allocate or take a lock before exec.
  const UpdaterSpawnAttributes attributes;
  if (attributes.get() == nullptr) return false;
  std::string path = updater.string();
  std::string code = update::code_application;
  std::string numero = version;
  char* argv[] = {path.data(), code.data(), numero.data(), nullptr};
  pid_t child = 0;
  return posix_spawn(&child, path.c_str(), nullptr, attributes.get(), argv, environ) == 0;
}

std::u16string MessageAdresseManquante(const RipperState& state,
                                       const std::filesystem::path& exemple) {
  std::u16string message = kNoServerAddressMessage;
  if (const auto cause = CauseSansAdresse(state.ConfigIni())) return message + u"\r\n" + *cause;
  if (state.dossier_config == state.dossier_programme) return message;
  message += u"\r\n" + std::u16string(kExpectedConfigHeading) +
             text::DecodeUtf8(state.ConfigIni().string());
  if (!exemple.empty()) {
    message += u"\r\n" + std::u16string(kConfigExampleHeading) + text::DecodeUtf8(exemple.string());
  }
  return message;
}

namespace {

// The folders the program writes into, checked once at start: a folder it cannot write
// into is told now, not as a rip or a send that fails later.
void AvertirDossiersNonInscriptibles(const WorkflowContext& ctx) {
  const std::pair<const std::filesystem::path&, const char16_t*> folders[] = {
      {ctx.state.dossier_programme, kUsageDossierProgramme},
      {ctx.state.chem_temporaire, kUsageDossierTemporaire}};
  for (const auto& [folder, usage] : folders) {
    if (const auto refus = DossierNonInscriptible(folder, usage)) {
      ctx.view.ajouter_log(*refus);
      ctx.dialogs.ShowMessage(*refus);
      return;
    }
  }
}

}  // namespace

Activation FormActivate(const WorkflowContext& ctx, InstanceLock& lock,
                        const std::filesystem::path& executable) {
  if (lock.instance_deja_lancee()) {
    // The copy already running brings its window to the front; this one ends silently.
    lock.DemanderPremierPlan();
    return Activation::kEnd;
  }
  Activation result = Activation::kContinue;
  if (ctx.state.var_url_serveur.empty()) {
    ctx.dialogs.ShowMessage(
        MessageAdresseManquante(ctx.state, CheminExempleConfig(executable.parent_path())));
    result = Activation::kEnd;
  } else if (const auto refus =
                 AdresseServeurRefusee(ctx.state.var_url_serveur, ctx.state.ConfigIni())) {
    ctx.dialogs.ShowMessage(*refus);
    result = Activation::kEnd;
  } else {
    AvertirDossiersNonInscriptibles(ctx);
  }
  ctx.state.num_version_actuel = lire_version_fichier(executable);
  ctx.view.SetCaption(std::u16string(kProgramCaption) + u" " +
                      text::DecodeUtf8(ctx.state.num_version_actuel));

  const std::string adresse = lire_config(ctx.state.ConfigIni());
  if (adresse.empty()) return result;
  const std::string dossier = AvecSeparateurFinal(ctx.state.dossier_programme);
  if (update::verifier_mise_a_jour(ctx.state.num_version_actuel, adresse, dossier,
                                   ctx.state.chem_temporaire)) {
    LancerMiseAJour(ctx.state.dossier_programme / update::kUpdaterName,
                    ctx.state.num_version_actuel);
    result = Activation::kEnd;
  }
  return result;
}

}  // namespace qm::workflow
