#include "app/window/Application.h"

#include <QApplication>

#include "app/DiscGrabDefs.h"
#include "app/window/QtDialogs.h"
#include "app/workflow/ProgramFolder.h"
#include "app/workflow/Startup.h"

namespace qm::window {

int RunProgram(int argc, char** argv, const std::function<void(TForm1&)>& on_shown) {
  // A missing engine is only recorded here; the next scan or rip reports it.
  DiscGrabDefs::LoadDiscGrabLibrary();
  int result = 0;
  {
    // No OpenGL context is shared with the cover search page (Qt WebEngine, loaded on
    // first use): sharing one makes Qt create it before the window, which costs the
    // start the OpenGL stack (a hundred milliseconds and 60 MB on a software
    // renderer). Without it the page composes its pictures itself.
    QApplication application(argc, argv);
    QtDialogs dialogs;
    const std::filesystem::path executable = workflow::CheminExecutable();
    TForm1 window(dialogs, workflow::DossiersDuProgramme(executable.parent_path()), executable);
    dialogs.SetOwner(&window);
    window.show();
    if (on_shown) on_shown(window);
    result = QApplication::exec();
  }
  DiscGrabDefs::UnloadDiscGrabLibrary();
  return result;
}

}  // namespace qm::window
