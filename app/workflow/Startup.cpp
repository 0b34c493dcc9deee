#include "app/workflow/Startup.h"

#include <signal.h>
#include <spawn.h>

#include "app/update/Recup.h"
#include "app/workflow/FileVersion.h"
#include "app/workflow/ProgramFolder.h"
#include "common/IniFile.h"
#include "common/TextCodec.h"

extern char** environ;

namespace qm::workflow {

std::string lire_config(const std::filesystem::path& config_ini) {
  return IniFile::Load(config_ini).ReadString("Param", "adresse_serveur_qm", "");
}

namespace {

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
  if (state.dossier_config == state.dossier_programme) return kNoServerAddressMessage;
  std::u16string message = std::u16string(kNoServerAddressMessage) + u"\r\n" +
                           kExpectedConfigHeading + text::DecodeUtf8(state.ConfigIni().string());
  if (!exemple.empty()) {
    message += u"\r\n" + std::u16string(kConfigExampleHeading) + text::DecodeUtf8(exemple.string());
  }
  return message;
}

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
