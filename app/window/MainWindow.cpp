/*
 * Implements the main window. The constructor prepares folders, settings and controls, then wires
 * each button through RunHandler. RunHandler counts the handlers on the stack, so closeEvent can
 * cancel the work in progress and close later, once the count falls to zero. The first paint lists
 * the drives and runs the activation. The AccurateRip check runs on a std::thread, and its answer
 * is queued back to the window and checked against the rip number. The WindowView methods
 * translate the workflows' 1-based grid rows into table rows (row r is table row r-1). They also
 * combine the step buttons' wanted states with the current activity.
 */
#include "app/window/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QLocale>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <system_error>

#include "app/DiscGrabDefs.h"
#include "app/window/Pictures.h"
#include "app/window/QtText.h"
#include "app/workflow/ActivityGuard.h"
#include "app/workflow/CatalogueSearch.h"
#include "app/workflow/Diagnostics.h"
#include "app/workflow/DriveList.h"
#include "app/workflow/PendingRip.h"
#include "app/workflow/RipReport.h"
#include "app/workflow/RipReportLink.h"
#include "app/workflow/RipVerification.h"
#include "app/workflow/RipWorkflow.h"
#include "app/workflow/ScanWorkflow.h"
#include "app/workflow/SendWorkflow.h"
#include "app/workflow/Startup.h"
#include "common/TextCodec.h"
#include "platform/CdTray.h"
#include "platform/audio.h"

namespace qm::window {
namespace {

constexpr char16_t kClearTitlesQuestion[] = u"Êtes-vous sûr de vouloir vider la liste de pistes?";
constexpr int kLogPanelWidth = 400;
constexpr char16_t kQuestionFermetureRip[] =
    u"Un rip est en cours : fermer le Ripper maintenant l'arrête et ses pistes ne seront pas "
    u"envoyées.\r\nFermer quand même ?";
constexpr char16_t kQuestionFermetureEnvoi[] =
    u"Un envoi est en cours : fermer le Ripper maintenant l'arrête, l'album ne sera pas rendu "
    u"disponible et les pistes non envoyées ne le seront pas.\r\nFermer quand même ?";

// CRLF is replaced before lone CR; the other order would turn each CRLF into two line breaks. The
// stamp uses the system locale's short date and long time.
QString LogLine(const std::u16string& message) {
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  QString text = ToQString(message);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral(" - ") + text;
}

}  // namespace

// journal_ and instance_lock_ read `folders` in the initializer list. Only the body moves its
// paths into state_, so this order must be kept.
TForm1::TForm1(workflow::Dialogs& dialogs, workflow::DossiersProgramme folders,
               std::filesystem::path executable)
    : dialogs_(dialogs),
      executable_(std::move(executable)),
      journal_(folders.configuration / workflow::kReportsFolder),
      instance_lock_(folders.travail) {
  state_.dossier_programme = std::move(folders.travail);
  state_.dossier_config = std::move(folders.configuration);
  setWindowTitle(ToQString(workflow::kProgramCaption));
  CreerComposants();
  ResetGrid();
  state_.chem_temporaire = state_.dossier_programme / "Temp";
  // Creation errors are ignored here, and folders that already exist are no error.
  std::error_code ignored;
  std::filesystem::create_directories(state_.chem_temporaire, ignored);
  std::filesystem::create_directories(state_.dossier_config, ignored);
  // The settings are read only after the configuration folder has been created.
  state_.var_url_serveur = workflow::lire_config(state_.ConfigIni());
  // Context() dereferences chooser_, so no handler may run before it is set. Handlers only run
  // from the event loop, once construction is over.
  ConnecterEvenements();
  chooser_ = new TForm_liste_album_freedb(this);
  // The rip's record follows every change, so that a later start can send the rest.
  state_.envoi.SurChangement([this] { workflow::SauverEnvoiDuRip(state_, *this); });
}

TForm1::~TForm1() {
  // The check's thread captures `this`, so it is joined before any member goes. Destroying a
  // std::thread that is still joinable would call std::terminate.
  ArreterVerification();
  if (state_.handle_ripper != nullptr) {
    DiscGrabDefs::DiscGrab_Free(state_.handle_ripper);
    state_.handle_ripper = nullptr;
  }
  BASS_Free();
}

workflow::WorkflowContext TForm1::Context() {
  // Every field is passed by reference, so the workflows act on this window's live state and on
  // its shared cancel signal.
  return {state_, *this, dialogs_, *chooser_, cancel_};
}

void TForm1::ConnecterEvenements() {
  // Each click reaches its body through RunHandler, which catches errors and handles a pending
  // close.
  const auto on = [this](QPushButton* button, std::function<void()> body) {
    connect(button, &QPushButton::clicked, this, [this, body] { RunHandler(body); });
  };
  on(btn_scanner_cd, [this] { workflow::btn_scanner_cdClick(Context(), this); });
  on(btn_rip_cd, [this] {
    // The AccurateRip check starts only when the rip handler reports true.
    if (workflow::btn_rip_cdClick(Context(), this)) DemarrerVerification();
  });
  on(Btn_envoi_piste, [this] { workflow::Btn_envoi_pisteClick(Context()); });
  // The stop buttons end everything under way, the AccurateRip check and the wait
  // for a server included.
  const auto stop = [this] {
    workflow::ArreterAttente(Context());
    workflow::btn_stopClick(Context());
    // This call blocks until the check's thread has returned.
    ArreterVerification();
  };
  on(btn_stop, stop);
  on(btn_stopper_envoi, stop);
  on(btn_stopper_attente, stop);
  on(JvSpeedButton1, [this] { workflow::JvSpeedButton1Click(Context()); });
  on(Btn_creer_nouvel_album, [this] { Btn_creer_nouvel_albumClick(); });
  on(btn_vider_piste, [this] { btn_vider_pisteClick(); });
  on(btn_rapport_rip, [this] { btn_rapport_ripClick(); });
  on(btn_vider_liste_piste, [this] { ResetGrid(); });
  on(Button1, [this] { Button1Click(); });
  on(Button4, [this] { Button4Click(); });
  on(Button3, [this] { workflow::Button3Click(Context()); });
  on(btn_rechercher_jaquette, [this] { btn_rechercher_jaquetteClick(); });
  on(BitBtn1, [this] { BitBtn1Click(); });
  // Tab changes, Return in the search field and album choices also go through RunHandler.
  connect(JvPageControl1, &QTabWidget::currentChanged, this,
          [this](int index) { RunHandler([this, index] { JvPageControl1Change(index); }); });
  connect(Edit1, &QLineEdit::returnPressed, this, [this] { RunHandler([this] { Edit1KeyPress(); }); });
  // SetAlbumNames blocks this signal while it refills the box, so a refill does not trigger this
  // handler.
  connect(ComboBoxEx_liste_album, &QComboBox::currentIndexChanged, this,
          [this] { RunHandler([this] { workflow::ComboBoxEx_liste_albumChange(Context()); }); });
}

void TForm1::RunHandler(const std::function<void()>& body) {
  // This is a counter, not a flag, so a handler started while another is still on the stack keeps
  // a close waiting until the outermost one returns.
  ++handlers_running_;
  try {
    body();
  } catch (const catalogue::RequestCancelled&) {
    // The program is closing: the handler ends without a word.
  } catch (const std::exception& error) {
    // The exception's text is taken as UTF-8.
    dialogs_.ShowMessage(text::DecodeUtf8(error.what()));
  }
  --handlers_running_;
  if (handlers_running_ == 0 && close_pending_) {
    // The close is queued, so it runs after this handler's stack has unwound. closeEvent then sees
    // close_pending_ and skips the question.
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

// What can wait until the window is on the screen waits for its first paint: the
// drive list (asking the drives takes time), then the first activation with its
// update check.
void TForm1::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // activated_ makes this run only on the first paint.
  if (activated_) return;
  activated_ = true;
  // The zero timer lets the first paint finish before the slow drive listing begins.
  QTimer::singleShot(0, this, [this] {
    lister_lecteurs_cd();
    RunHandler([this] { FormActivate(); });
  });
}

void TForm1::FormActivate() {
  if (workflow::FormActivate(Context(), instance_lock_, executable_) ==
      workflow::Activation::kEnd) {
    // FormActivate runs inside RunHandler, so handlers_running_ is at least 1 here. The window
    // then closes when that handler returns.
    TerminateApplication();
    return;
  }
  EcouterAutresCopies();
  workflow::ReprendreRipEnAttente(Context());
}

void TForm1::EcouterAutresCopies() {
  const int channel = instance_lock_.CanalFd();
  // A negative descriptor means the lock has no channel, so no notifier is made.
  if (channel < 0) return;
  autres_copies_ = std::make_unique<QSocketNotifier>(channel, QSocketNotifier::Read);
  connect(autres_copies_.get(), &QSocketNotifier::activated, this, [this] {
    // The notifier fires whenever the channel is readable; DemandePremierPlanRecue decides whether
    // this was a request to come to the front.
    if (instance_lock_.DemandePremierPlanRecue()) AmenerAuPremierPlan();
  });
}

void TForm1::AmenerAuPremierPlan() {
  // Only the minimized bit is cleared, so a maximized state is kept.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

bool TForm1::FermetureAcceptee() {
  switch (state_.activite) {
    case workflow::Activite::kRip:
      return dialogs_.Confirm(kQuestionFermetureRip);
    case workflow::Activite::kEnvoi:
      return dialogs_.Confirm(kQuestionFermetureEnvoi);
    default:
      // Tracks of the rip still to send: their files stay, but the operator may not know.
      return state_.envoi.AEnvoyer().empty() ||
             dialogs_.Confirm(workflow::QuestionFermetureRipNonEnvoye(state_));
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  // When close_pending_ is set, the close was already accepted or asked for by
  // TerminateApplication, so no question is asked.
  if (!close_pending_ && !FermetureAcceptee()) {
    event->ignore();
    return;
  }
  // Example: the operator confirms a close during a rip. The count is 1, so the close is marked
  // pending, the cancel signal fires and the event is ignored. When the rip handler returns,
  // RunHandler queues close(), and this method runs again with the count at 0, saves the rip's
  // record and accepts.
  if (handlers_running_ > 0) {
    // A rip, a send or a request is under way: stop it, end any wait, and close once
    // the interrupted handler has returned.
    close_pending_ = true;
    cancel_.Cancel();
    workflow::btn_stopClick(Context());
    event->ignore();
    return;
  }
  // The titles as the operator left them in the grid go with the rip's record.
  workflow::SauverEnvoiDuRip(state_, *this);
  event->accept();
}

void TForm1::TerminateApplication() {
  // When a handler is running, RunHandler's end performs the close; otherwise it is queued here.
  close_pending_ = true;
  if (handlers_running_ == 0) QTimer::singleShot(0, this, &QWidget::close);
}

void TForm1::DemarrerVerification() {
  const auto demande = workflow::PreparerVerification(state_, SelectedDrive());
  // When PreparerVerification returns nothing, there is nothing to check and no thread starts.
  if (!demande) return;
  workflow::AnnoncerVerification(Context(), *demande);
  verification_cancel_ = std::make_unique<catalogue::CancelSignal>();
  // The rip number is captured now so the answer can be compared with the current number once it
  // arrives.
  const uint64_t rip = state_.numero_rip;
  // The request is copied into the thread. The cancel signal is taken by reference to its heap
  // object, and ArreterVerification joins the thread before that object can go.
  verification_ = std::thread([this, rip, demande = *demande, &cancel = *verification_cancel_] {
    const workflow::ReponseBase reponse = workflow::InterrogerBase(demande, cancel);
    // Queued to the window's thread; dropped if the window is gone by then, or if a
    // scan or a rip came after the one it checks.
    QMetaObject::invokeMethod(this, [this, rip, demande, reponse] {
      // Example: the check starts with numero_rip at 5, and a scan made before the answer comes
      // changes the number. The answer then returns here without being shown.
      if (rip != state_.numero_rip) return;
      RunHandler([&] { workflow::AfficherVerification(Context(), demande, reponse); });
    }, Qt::QueuedConnection);
  });
}

void TForm1::ArreterVerification() {
  // A thread that is not joinable was never started or was already joined. Cancel goes first so
  // that join does not wait for a full query.
  if (!verification_.joinable()) return;
  verification_cancel_->Cancel();
  verification_.join();
}

void TForm1::lister_lecteurs_cd() {
  // The drive letters, the combo items and lecteurs_ are rebuilt together, so index i means the
  // same drive in all three.
  state_.list_drive_lettre.clear();
  ComboBoxDrives->clear();
  const QIcon icon = IconeLecteur();
  lecteurs_ = workflow::lister_lecteurs_cd();
  for (const workflow::Lecteur& drive : lecteurs_) {
    // The whole path in the item's tooltip: the caption holds only its end.
    ComboBoxDrives->addItem(icon, ToQString(drive.libelle));
    ComboBoxDrives->setItemData(ComboBoxDrives->count() - 1,
                                QString::fromStdString(drive.lettre), Qt::ToolTipRole);
    state_.list_drive_lettre.push_back(drive.lettre);
  }
  if (state_.list_drive_lettre.empty()) {
    // Shown once the window is up, so that the box has an owner to sit on.
    QTimer::singleShot(0, this, [this] { dialogs_.ShowError(workflow::kNoDriveMessage); });
  }
  // The first drive is selected, or -1 when there is none.
  ComboBoxDrives->setCurrentIndex(ComboBoxDrives->count() > 0 ? 0 : -1);
}

// --- The window's own small buttons ---

void TForm1::btn_vider_pisteClick() {
  // Occupe is checked first, so no question is asked while work is in progress.
  if (workflow::Occupe(Context()) || !dialogs_.Confirm(kClearTitlesQuestion)) return;
  state_.album_en_cours.liste_pistes.clear();
  ShowGrid(workflow::afficher_liste_pistes(state_.album_en_cours, GridRowCount()));
  workflow::AfficherEtatsEnvoi(Context());
}

void TForm1::Button1Click() {
  // The log panel toggles between hidden (width 0) and kLogPanelWidth.
  SetLogPanelWidth(Panel_log->width() <= 0 ? kLogPanelWidth : 0);
}

void TForm1::Button4Click() {
  if (workflow::Occupe(Context())) return;
  const int drive = SelectedDrive();
  // The index is -1 when no drive is listed, so it is checked before use.
  if (drive < 0 || static_cast<size_t>(drive) >= state_.list_drive_lettre.size()) return;
  platform::CloseCdTray(state_.list_drive_lettre[static_cast<size_t>(drive)]);
}

void TForm1::Btn_creer_nouvel_albumClick() {
  if (const auto url = workflow::Btn_creer_nouvel_albumClick(Context())) {
    // A URL is given only when the workflow wants a page opened; when no browser opens it, a
    // message gives the address.
    if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(*url)))) {
      dialogs_.ShowMessage(workflow::MessageNavigateurAbsent(*url));
    }
  }
}

void TForm1::btn_rapport_ripClick() {
  // The opener is passed as a callback and returns whether the report file could be opened.
  workflow::OuvrirRapportRip(Context(), [](const std::filesystem::path& rapport) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(rapport.string())));
  });
}

// --- WindowView ---

void TForm1::ajouter_log(const std::u16string& message) {
  const QString line = LogLine(message);
  Memo_log->appendPlainText(line);
  // A failure to write the journal goes to the on-screen log only, so that failure is not itself
  // written to the journal.
  if (const auto failure = journal_.Ajouter(workflow::JourCourant(), line.toStdString())) {
    Memo_log->appendPlainText(LogLine(*failure));
  }
}

std::u16string TForm1::Caption() const { return ToU16(windowTitle()); }

void TForm1::SetCaption(const std::u16string& caption) { setWindowTitle(ToQString(caption)); }

void TForm1::SetStatusText(const std::u16string& text) {
  const QString message = ToQString(text);
  // Text that has not changed is not shown again.
  if (StatusBar1->currentMessage() != message) StatusBar1->showMessage(message);
}

std::u16string TForm1::SearchedName() const { return ToU16(Edit_nom_album_recherche->text()); }

void TForm1::SetRipButtonEnabled(bool enabled) {
  // The wanted state is kept apart from the effective one, so a button enabled during an activity
  // becomes active when the activity ends.
  rip_button_wanted_ = enabled;
  AppliquerBoutonsEtapes();
}

int TForm1::SelectedAlbumIndex() const { return ComboBoxEx_liste_album->currentIndex(); }

void TForm1::SetBarcodes(const std::vector<std::u16string>& barcodes) {
  lstCodeBarre->clear();
  for (const auto& code : barcodes) lstCodeBarre->addItem(ToQString(code));
}

void TForm1::SetCoverSearchText(const std::u16string& text) { Edit1->setText(ToQString(text)); }

void TForm1::ViderLog() { Memo_log->clear(); }

void TForm1::SetLogPanelWidth(int width) {
  // The log takes at most the window's width less the left column, the page's frame and
  // a strip of the grid: it never pushes the window wider than the screen it fits.
  constexpr int kCadrePage = 8;
  // Example: a window 1200 wide, Panel2 300, the frame 8 and a grid minimum of 200 leave 692, so a
  // request of 400 stays 400. While hidden, the request limits itself.
  const int room = isVisible() ? this->width() - Panel2->width() - kCadrePage -
                                     JvStringGrid2->minimumWidth()
                               : width;
  // std::max keeps the upper bound at 0 or more, because std::clamp needs low <= high.
  Panel_log->setFixedWidth(std::clamp(width, 0, std::max(room, 0)));
}

void TForm1::SetSearchedName(const std::u16string& name) {
  Edit_nom_album_recherche->setText(ToQString(name));
}

void TForm1::EffacerJaquette() { imgCover->setPixmap(QPixmap()); }

void TForm1::SetAlbumNames(const std::vector<std::u16string>& names) {
  // The blocker keeps the refill and the index reset from firing ComboBoxEx_liste_albumChange.
  const QSignalBlocker quiet(ComboBoxEx_liste_album);
  ComboBoxEx_liste_album->clear();
  for (const auto& name : names) ComboBoxEx_liste_album->addItem(ToQString(name));
  ComboBoxEx_liste_album->setCurrentIndex(names.empty() ? -1 : 0);
}

int TForm1::AlbumCount() const { return ComboBoxEx_liste_album->count(); }

int TForm1::SelectedDrive() const { return ComboBoxDrives->currentIndex(); }

bool TForm1::EjectAtEnd() const { return CheckBox_open_cd->isChecked(); }

void TForm1::SetTitreDisque(const std::u16string& titre) {
  const int drive = SelectedDrive();
  // lecteurs_ is checked as well, since the combo index may lie outside it.
  if (drive < 0 || static_cast<size_t>(drive) >= lecteurs_.size()) return;
  ComboBoxDrives->setItemText(
      drive, ToQString(workflow::LibelleAvecTitre(lecteurs_[static_cast<size_t>(drive)], titre)));
}

void TForm1::ResetGrid() {
  JvStringGrid2->clearContents();
  JvStringGrid2->setRowCount(0);
}

void TForm1::ShowGrid(const workflow::GrilleDePistes& grid) {
  JvStringGrid2->clearContents();
  // row_count is one more than the table's rows, matching GridRowCount. For example, 13 gives 12
  // table rows.
  JvStringGrid2->setRowCount(grid.row_count - 1);
  const auto cell = [&grid](const std::u16string& text) {
    auto* item = new QTableWidgetItem(ToQString(text));
    // When titles may not be edited, each cell loses its editable flag.
    if (!grid.titres_modifiables) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
  };
  // Only the number and title columns are filled; the verdict and send-state cells stay empty
  // after a redraw.
  for (size_t i = 0; i < grid.lignes.size(); ++i) {
    const int row = static_cast<int>(i);
    JvStringGrid2->setItem(row, 0, cell(grid.lignes[i].numero));
    JvStringGrid2->setItem(row, 1, cell(grid.lignes[i].titre));
  }
}

void TForm1::SetVerdictPiste(int row, const std::u16string& verdict,
                             const std::u16string& explication) {
  // Valid workflow rows run from 1 to GridRowCount() - 1. Anything outside that range is ignored.
  if (row < 1 || row >= GridRowCount()) return;
  auto* item = new QTableWidgetItem(ToQString(verdict));
  if (!explication.empty()) item->setToolTip(ToQString(explication));
  // A damaged track's row keeps its colour.
  if (const QTableWidgetItem* before = JvStringGrid2->item(row - 1, 2)) item->setBackground(before->background());
  JvStringGrid2->setItem(row - 1, 2, item);
}

void TForm1::SetEtatEnvoi(int row, const std::u16string& etat, bool probleme) {
  if (row < 1 || row >= GridRowCount()) return;
  auto* item = new QTableWidgetItem(ToQString(etat));
  if (probleme) item->setForeground(QColor(0xb0, 0x10, 0x10));
  JvStringGrid2->setItem(row - 1, 3, item);
}

int TForm1::GridRowCount() const { return JvStringGrid2->rowCount() + 1; }

std::u16string TForm1::GridTitle(int row) const {
  // A missing cell gives an empty title.
  const QTableWidgetItem* item = JvStringGrid2->item(row - 1, 1);
  return item != nullptr ? ToU16(item->text()) : std::u16string();
}

void TForm1::MarquerPisteEndommagee(int row, const std::u16string& detail) {
  const QString tip = QStringLiteral("Passages illisibles remplacés par du silence : ") + ToQString(detail);
  // Missing cells are skipped; a verdict placed later takes the colour from its predecessor's
  // background.
  for (int column = 0; column < JvStringGrid2->columnCount(); ++column) {
    QTableWidgetItem* item = JvStringGrid2->item(row - 1, column);
    if (item == nullptr) continue;
    item->setBackground(QColor(0xf6, 0xc4, 0xc0));
    item->setToolTip(tip);
  }
}

void TForm1::SetSendButtonEnabled(bool enabled) {
  send_button_wanted_ = enabled;
  AppliquerBoutonsEtapes();
}

void TForm1::AppliquerBoutonsEtapes() {
  // The step buttons and the drive choice are enabled only when no activity is in progress.
  const bool idle = state_.activite == workflow::Activite::kAucune;
  btn_scanner_cd->setEnabled(idle);
  btn_rip_cd->setEnabled(idle && rip_button_wanted_);
  Btn_envoi_piste->setEnabled(idle && send_button_wanted_);
  ComboBoxDrives->setEnabled(idle);
}

void TForm1::MontrerActivite(workflow::Activite activite) {
  AppliquerBoutonsEtapes();
  SuivreAttenteActivite(activite);
  if (activite != workflow::Activite::kAucune) Panel_issue_envoi->hide();  // an old outcome
  // Only activities that wait on a request show the busy cursor over the step buttons.
  const bool waits = activite == workflow::Activite::kScan ||
                     activite == workflow::Activite::kRecherche ||
                     activite == workflow::Activite::kDiagnostic;
  for (QPushButton* button : {btn_scanner_cd, btn_rip_cd, Btn_envoi_piste}) {
    if (waits) {
      button->setCursor(Qt::BusyCursor);
    } else {
      button->unsetCursor();
    }
  }
  // The wait's text goes when the wait ends, unless something else was shown meanwhile.
  if (!waiting_text_.isEmpty() && StatusBar1->currentMessage() == waiting_text_) {
    StatusBar1->clearMessage();
  }
  // TexteAttente is empty for activities without a wait text, and then nothing is shown.
  waiting_text_ = ToQString(workflow::TexteAttente(activite));
  if (!waiting_text_.isEmpty()) StatusBar1->showMessage(waiting_text_);
}

// The panels shown during a rip or a send cover the drive and the three steps, up to the
// tray's column, whose width depends on the fonts: it is measured when they are shown.
void TForm1::CouvrirLesEtapes(QWidget* panel) {
  // Before layout the tray's left edge is 0, and the panel keeps its geometry.
  const int tray = Button4->geometry().left();
  if (tray > 0) panel->setGeometry(0, 0, tray - 4, panel->height());
  panel->show();
  panel->raise();
}

void TForm1::ShowRipPanel(bool shown) {
  if (shown) CouvrirLesEtapes(Panel_rip);
  else Panel_rip->hide();
}

void TForm1::SetRipStopEnabled(bool enabled) { btn_stop->setEnabled(enabled); }

void TForm1::ShowSendPanel(bool shown) {
  if (shown) CouvrirLesEtapes(Panel_envoi_en_cours);
  else Panel_envoi_en_cours->hide();
}

void TForm1::SetSendStopEnabled(bool enabled) { btn_stopper_envoi->setEnabled(enabled); }

void TForm1::SetBusyCursor(bool busy) {
  // Override cursors stack and each one needs its own restore, so the flag keeps at most one level
  // set.
  if (busy == busy_cursor_) return;
  busy_cursor_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void TForm1::SetRipProgress(uint32_t track_percent, uint32_t disc_percent) {
  ProgressBar1->setValue(static_cast<int>(track_percent));
  ProgressBar2->setValue(static_cast<int>(disc_percent));
}

void TForm1::SetSendProgress(int position, int maximum) {
  // The maximum is set first: a value outside the old range would leave the bar unchanged.
  ProgressBar3->setMaximum(maximum);
  ProgressBar3->setValue(position);
}

}  // namespace qm::window
