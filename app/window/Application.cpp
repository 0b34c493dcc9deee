#include "app/window/Application.h"

#include <QApplication>

#include "app/DiscGrabDefs.h"
#include "app/window/QtDialogs.h"
#include "app/window/QtTranslations.h"
#include "app/workflow/ProgramFolder.h"
#include "app/workflow/Startup.h"

namespace qm::window {

int RunProgram(int argc, char** argv, const std::function<void(TForm1&)>& on_shown) {
  // A missing engine is only recorded here; the next scan or rip reports it.
  DiscGrabDefs::LoadDiscGrabLibrary();
  int result = 0;
  {
    QApplication application(argc, argv);
    QTranslator qt_texts;  // Qt's own texts in the operator's language, while the window lives
    InstallerTraductionsQt(qt_texts, LocaleDesMessages());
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
