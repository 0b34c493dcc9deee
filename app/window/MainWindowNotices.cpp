// The notices of the main window: the strip that shows a request waiting for its
// server (why, the countdown, the stop button when the request can be stopped), the
// strip with the outcome of the last send, and the send bar's label.
#include <QVBoxLayout>

#include "app/catalogue/RetryNotice.h"
#include "app/window/MainWindow.h"
#include "app/window/QtText.h"

namespace qm::window {
namespace {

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
  btn_stopper_attente =
      Panel_attente->AddButton("btn_stopper_attente", QStringLiteral("Stopper le traitement"));
  Panel_issue_envoi = new NoticeStrip("Panel_issue_envoi", "Label_issue_envoi", notices);
  stack->addWidget(Panel_attente);
  stack->addWidget(Panel_issue_envoi);
  return notices;
}

void TForm1::ShowRetryWait(const catalogue::RetryWait& wait) {
  btn_stopper_attente->setVisible(wait.arretable);
  Panel_attente->Show(Lines(catalogue::TexteBandeauAttente(wait)), NoticeStrip::Tone::kWaiting);
}

void TForm1::HideRetryWait() { Panel_attente->hide(); }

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
