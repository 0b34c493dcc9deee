#include "app/window/CoverBrowser.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <cstdlib>

#include "app/window/WebEngineLocales.h"
#include "app/window/WebEngineNotices.h"
#include "app/workflow/ProgramFolder.h"

// Exported by Qt GUI (declared in its private headers): sets the context that every
// context made under Qt::AA_ShareOpenGLContexts shares with.
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace qm::window {
namespace {

constexpr char kModule[] = "libqm_cover_browser.so";

void DeleteGlobalShareContext() {
  QOpenGLContext* context = QOpenGLContext::globalShareContext();
  qt_gl_set_global_share_context(nullptr);
  delete context;
}

// Qt WebEngine draws with OpenGL contexts shared with one global context; without it
// the web view ends the program at its first page wherever the GPU path is on. Qt makes
// that context as the application starts when Qt::AA_ShareOpenGLContexts is set before
// it, but making a context loads the whole OpenGL stack (tens of MB, a good part of the
// start) that the window itself never uses. So it is made here, with the same format Qt
// gives it, just before the module that links Qt WebEngine is first loaded, which finds
// it as if it had been made at the start; it is deleted as the application ends.
void ShareOpenGLContexts() {
  if (QOpenGLContext::globalShareContext() != nullptr) return;
  auto* context = new QOpenGLContext;
  context->setFormat(QSurfaceFormat::defaultFormat());
  context->create();
  qt_gl_set_global_share_context(context);
  qAddPostRoutine(DeleteGlobalShareContext);
}

// Loaded once and kept for the life of the process: Qt WebEngine cannot be unloaded.
CreateCoverBrowserFn LoadModule() {
  static const CreateCoverBrowserFn create = [] {
    TaireRapportDuMoteurWeb();
    IndiquerLocalesDuMoteurWeb();
    ShareOpenGLContexts();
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
