#include "app/workflow/Startup.h"

#include <spawn.h>
#include <cerrno>
#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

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

bool LancerMiseAJour(const std::filesystem::path& updater, const std::string& version) {
  // The update program must outlive this process, which ends at once: a first child
  // starts it in a new session and exits, so nothing is left to reap.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    setsid();
    std::string path = updater.string();
    std::string code = update::code_application;
    std::string numero = version;
    char* argv[] = {path.data(), code.data(), numero.data(), nullptr};
    pid_t grandchild = 0;
    _exit(posix_spawn(&grandchild, path.c_str(), nullptr, nullptr, argv, environ) == 0 ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::u16string MessageAdresseManquante(const RipperState& state,
                                       const std::filesystem::path& exemple) {
  if (state.dossier_config == state.dossier_programme) return kNoServerAddressMessage;
  std::u16string message = std::u16string(kNoServerAddressMessage) + u"\r\n" +
                           kExpectedConfigHeading + text::DecodeUtf8(state.ConfigIni().string());
  if (!exemple.empty()) message += u"\r\n" + std::u16string(kConfigExampleHeading) + text::DecodeUtf8(exemple.string());
  return message;
}

Activation FormActivate(const WorkflowContext& ctx, InstanceLock& lock,
                        const std::filesystem::path& executable) {
  if (lock.instance_deja_lancee()) return Activation::kEnd;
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
  if (update::verifier_mise_a_jour(ctx.state.num_version_actuel, adresse.substr(std::min<size_t>(7, adresse.size())),
                                   dossier)) {
    LancerMiseAJour(ctx.state.dossier_programme / update::kUpdaterName,
                    ctx.state.num_version_actuel);
    result = Activation::kEnd;
  }
  return result;
}

}  // namespace qm::workflow
