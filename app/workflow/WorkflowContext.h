// Everything a workflow handler works with: the window's state and controls, the
// dialogs, the album chooser, and the cancel signal that ends a waiting request
// when the program shuts down.
#pragma once

#include "app/catalogue/HttpClient.h"
#include "app/catalogue/Transport.h"
#include "app/cddb/AlbumChooser.h"
#include "app/workflow/Dialogs.h"
#include "app/workflow/RipperState.h"
#include "app/workflow/WindowView.h"

namespace qm::workflow {

struct WorkflowContext {
  RipperState& state;
  WindowView& view;
  Dialogs& dialogs;
  cddb::AlbumChooser& chooser;
  catalogue::CancelSignal& cancel;

  // A transport for the requests of one handler, logging to the window and showing its
  // waits in the window's banner, with the stop when the activity's waits have one.
  catalogue::Transport MakeTransport() const {
    return catalogue::Transport(state.dossier_programme, view, view, cancel, state.ConfigIni(),
                                &view, AttenteArretable(state.activite));
  }
};

}  // namespace qm::workflow
