#include "app/window/CoverBrowser.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

#include "app/window/WebEngineNotices.h"
#include "app/workflow/ProgramFolder.h"

namespace qm::window {
namespace {

constexpr char kModule[] = "libqm_cover_browser.so";

// Loaded once and kept for the life of the process: Qt WebEngine cannot be unloaded.
CreateCoverBrowserFn LoadModule() {
  static const CreateCoverBrowserFn create = [] {
    TaireRapportDuMoteurWeb();
    const std::string beside = (workflow::CheminExecutable().parent_path() / kModule).string();
    void* module = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) module = dlopen(kModule, RTLD_NOW | RTLD_LOCAL);
    return module != nullptr
               ? reinterpret_cast<CreateCoverBrowserFn>(dlsym(module, kCreateCoverBrowser))
               : nullptr;
  }();
  return create;
}

}  // namespace

bool SansBacASablePourRoot() {
  if (geteuid() != 0) return false;
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  TaireNoteDuBacASable();
  return true;
}

std::unique_ptr<CoverBrowser> CreerNavigateur(QWidget* parent) {
  const CreateCoverBrowserFn create = LoadModule();
  return std::unique_ptr<CoverBrowser>(create != nullptr ? create(parent) : nullptr);
}

}  // namespace qm::window
