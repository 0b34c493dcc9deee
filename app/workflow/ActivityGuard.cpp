/*
 * Keeps one activity at a time. Occupation takes the activity slot of the shared state and frees
 * it when destroyed, and Occupe refuses while the slot is taken. The texts name each activity for
 * the status bar and the log. The cancel signal is rearmed both when an activity starts and when
 * it ends, so a stop ends only the waits of the activity it was pressed during.
 */
#include "app/workflow/ActivityGuard.h"

namespace qm::workflow {
namespace {

std::u16string NomActivite(Activite activite) {
  switch (activite) {
    case Activite::kScan: return u"du scan";
    case Activite::kRecherche: return u"de la recherche dans Quavermill";
    case Activite::kRip: return u"du rip";
    case Activite::kEnvoi: return u"de l'envoi";
    case Activite::kDiagnostic: return u"du test de dialogue";
    case Activite::kAucune: break;
  }
  // kAucune, and any value outside the switch, get this generic name.
  return u"de l'opération";
}

}  // namespace

std::u16string TexteAttente(Activite activite) {
  switch (activite) {
    case Activite::kScan: return u"Scan du CD en cours…";
    case Activite::kRecherche: return u"Recherche dans Quavermill en cours…";
    case Activite::kDiagnostic: return u"Test de dialogue en cours…";
    default: return u"";
  }
}

std::u16string TexteRefus(Activite en_cours) {
  // During a rip, for example, this reads "…attendez la fin du rip."
  return u"Une opération est déjà en cours : attendez la fin " + NomActivite(en_cours) + u".";
}

bool Occupe(const WorkflowContext& ctx) {
  if (ctx.state.activite == Activite::kAucune) return false;
  ctx.view.SetStatusText(TexteRefus(ctx.state.activite));
  return true;
}

void ArreterAttente(const WorkflowContext& ctx) {
  if (AttenteArretable(ctx.state.activite)) ctx.cancel.Stop();
}

void AnnoncerArret(const WorkflowContext& ctx, Activite activite) {
  std::u16string texte = u"Arrêt demandé : fin " + NomActivite(activite) +
                         u" sans attendre la réponse du serveur.";
  if (activite == Activite::kScan) {
    texte += u" Cliquez à nouveau sur \"1> Scanner le CD\" pour le reprendre.";
  }
  ctx.view.ajouter_log(texte);
  ctx.view.SetStatusText(texte);
}

Occupation::Occupation(const WorkflowContext& ctx, Activite activite) : ctx_(ctx) {
  // When refused, obtenue_ stays false, so the destructor leaves the running activity's state
  // alone.
  if (Occupe(ctx_)) return;
  obtenue_ = true;
  ctx_.cancel.Rearm();  // a stop pressed with nothing to stop ends none of this one's waits
  ctx_.state.activite = activite;
  ctx_.view.MontrerActivite(activite);
}

Occupation::~Occupation() {
  if (!obtenue_) return;
  ctx_.cancel.Rearm();  // the stop belonged to this activity
  ctx_.state.activite = Activite::kAucune;
  ctx_.view.MontrerActivite(Activite::kAucune);
}

}  // namespace qm::workflow
