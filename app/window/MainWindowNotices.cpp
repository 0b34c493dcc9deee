// The notices of the main window: the strip that shows a request waiting for its
// server (why, the countdown, "Réessayer maintenant" during the pause, the stop button
// when the request can be stopped), the
// strip with the outcome of the last send, and the send bar's label.
#include <QVBoxLayout>
#include <utility>

#include "app/catalogue/RetryNotice.h"
#include "app/window/MainWindow.h"
#include "app/window/QtText.h"
#include "app/workflow/ActivityGuard.h"

namespace qm::window {
namespace {

// How long a scan, a search or the diagnostics runs before its banner offers the stop.
constexpr int kDelaiBandeauActiviteMs = 1500;

QString Lines(const std::u16string& text) {
  QString lines = ToQString(text);
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return lines;
}

}  // namespace

QWidget* TForm1::CreerBandeauxAvis() {
  auto* notices = new QWidget(this);
  notices->setObjectName(QStringLiteral("Panel_avis"));
  auto* stack = new QVBoxLayout(notices);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  Panel_attente = new NoticeStrip("Panel_attente", "Label_attente", notices);
  btn_reessayer_attente =
      Panel_attente->AddButton("btn_reessayer_attente", QStringLiteral("Réessayer maintenant"));
  btn_stopper_attente =
      Panel_attente->AddButton("btn_stopper_attente", QStringLiteral("Stopper le traitement"));
  connect(btn_reessayer_attente, &QPushButton::clicked, this, [this] { reessai_demande_ = true; });
  minuteur_attente_ = new QTimer(this);
  minuteur_attente_->setSingleShot(true);
  minuteur_attente_->setInterval(kDelaiBandeauActiviteMs);
  connect(minuteur_attente_, &QTimer::timeout, this, [this] { MontrerAttenteActivite(); });
  Panel_issue_envoi = new NoticeStrip("Panel_issue_envoi", "Label_issue_envoi", notices);
  stack->addWidget(Panel_attente);
  stack->addWidget(Panel_issue_envoi);
  return notices;
}

void TForm1::SuivreAttenteActivite(workflow::Activite activite) {
  if (bandeau_activite_) {
    bandeau_activite_ = false;
    Panel_attente->hide();
  }
  if (workflow::AttenteArretable(activite)) {
    minuteur_attente_->start();
  } else {
    minuteur_attente_->stop();
  }
}

void TForm1::MontrerAttenteActivite() {
  if (!workflow::AttenteArretable(state_.activite) || Panel_attente->isVisible()) return;
  btn_reessayer_attente->hide();
  btn_stopper_attente->show();
  Panel_attente->Show(ToQString(workflow::TexteAttente(state_.activite)) +
                          QStringLiteral(" « Stopper le traitement » l'arrête sans attendre la "
                                         "réponse du serveur."),
                      NoticeStrip::Tone::kWaiting);
  bandeau_activite_ = true;
}

void TForm1::ShowRetryWait(const catalogue::RetryWait& wait) {
  bandeau_activite_ = false;
  btn_stopper_attente->setVisible(wait.arretable);
  // Offered during the pause only: the attempt under way needs no hurrying.
  btn_reessayer_attente->setVisible(wait.secondes_restantes > 0);
  if (wait.secondes_restantes == 0) reessai_demande_ = false;
  Panel_attente->Show(Lines(catalogue::TexteBandeauAttente(wait)), NoticeStrip::Tone::kWaiting);
}

void TForm1::HideRetryWait() {
  reessai_demande_ = false;
  bandeau_activite_ = false;
  Panel_attente->hide();
  // The activity goes on: its next wait shows the stop again after a moment.
  if (workflow::AttenteArretable(state_.activite)) minuteur_attente_->start();
}

bool TForm1::ReessaiDemande() { return std::exchange(reessai_demande_, false); }

void TForm1::MontrerIssueEnvoi(const std::u16string& texte, bool complet) {
  Panel_issue_envoi->Show(Lines(texte),
                          complet ? NoticeStrip::Tone::kDone : NoticeStrip::Tone::kIncomplete);
}

void TForm1::SetSendProgressText(const std::u16string& text) {
  // "%p" is the bar's own percentage of the whole send.
  ProgressBar3->setFormat(text.empty() ? QStringLiteral("%p%")
                                       : ToQString(text) + QStringLiteral(" (%p %)"));
}

}  // namespace qm::window
