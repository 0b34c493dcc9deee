// One activity at a time. Every handler that starts an activity holds an Occupation
// for as long as it runs, whatever ends it (a stop button only asks the handler to
// finish); a handler that finds another activity under way does nothing but say so
// in the status bar. Handlers that only change the workflow's data (the cover, the
// titles, the tray) ask Occupe first. The stop buttons, the log button and the page
// change never ask.
#pragma once

#include <string>

#include "app/workflow/WorkflowContext.h"

namespace qm::workflow {

// The status bar's text while a scan, a search or the diagnostics wait; empty for the
// other activities, which show their own progress.
std::u16string TexteAttente(Activite activite);

// The status bar's text when a handler is refused during `en_cours`.
std::u16string TexteRefus(Activite en_cours);

// True, with the refusal in the status bar, when an activity is under way.
bool Occupe(const WorkflowContext& ctx);

// The operator's stop of a scan, a search or the diagnostics: the request they wait for
// ends at once (RequestStopped). Nothing for the other activities.
void ArreterAttente(const WorkflowContext& ctx);

// After the operator's stop ended the wait of `activite`: the status bar and the log
// say it.
void AnnoncerArret(const WorkflowContext& ctx, Activite activite);

class Occupation {
 public:
  // Takes the window for `activite` and shows it there; false (see operator bool),
  // nothing taken, when another activity runs.
  Occupation(const WorkflowContext& ctx, Activite activite);
  ~Occupation();
  Occupation(const Occupation&) = delete;
  Occupation& operator=(const Occupation&) = delete;

  explicit operator bool() const { return obtenue_; }

 private:
  const WorkflowContext& ctx_;
  bool obtenue_ = false;
};

}  // namespace qm::workflow
