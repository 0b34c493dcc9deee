// The main window `TForm1`: a thin shell. It builds the controls, shows what the
// workflows tell it through WindowView, and forwards every click to the workflow
// functions of app/workflow. Each handler runs inside RunHandler, which shows the
// text of any error that escapes it and ends the program cleanly when the window was
// closed while the handler was working.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QList>
#include <QUrl>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "app/catalogue/HttpClient.h"
#include "app/window/AlbumChooserDialog.h"
#include "app/window/CoverBrowser.h"
#include "app/window/NoticeStrip.h"
#include "app/window/QtMessagePump.h"
#include "app/workflow/DailyLogFile.h"
#include "app/workflow/DriveList.h"
#include "app/workflow/InstanceLock.h"
#include "app/workflow/ProgramFolder.h"
#include "app/workflow/WindowView.h"
#include "app/workflow/WorkflowContext.h"


namespace qm::window {


// What a drop on the left column brought: the dropped files or addresses, and the
// picture itself when the drag's source offered it (a web page does).
struct DepotImage {
  QList<QUrl> urls;
  QImage image;
};

class TForm1 : public QWidget, public workflow::WindowView {
  Q_OBJECT

 public:
  // `FormCreate`: the controls, the temporary folder, the drive list, the settings.
  TForm1(workflow::Dialogs& dialogs, workflow::DossiersProgramme folders,
         std::filesystem::path executable);
  ~TForm1() override;

  workflow::RipperState& State() { return state_; }
  workflow::WorkflowContext Context();

  // WindowView.
  void ajouter_log(const std::u16string& message) override;
  std::u16string Caption() const override;
  void SetCaption(const std::u16string& caption) override;
  void SetStatusText(const std::u16string& text) override;
  std::u16string SearchedName() const override;
  void SetRipButtonEnabled(bool enabled) override;
  int SelectedAlbumIndex() const override;
  void SetBarcodes(const std::vector<std::u16string>& barcodes) override;
  void SetCoverSearchText(const std::u16string& text) override;
  void ViderLog() override;
  void SetLogPanelWidth(int width) override;
  void SetSearchedName(const std::u16string& name) override;
  void EffacerJaquette() override;
  Jaquette PoserJaquette(const std::string& picture, const std::filesystem::path& file) override;
  void SetAlbumNames(const std::vector<std::u16string>& names) override;
  int AlbumCount() const override;
  int SelectedDrive() const override;
  bool EjectAtEnd() const override;
  void SetTitreDisque(const std::u16string& titre) override;
  void ResetGrid() override;
  void ShowGrid(const workflow::GrilleDePistes& grid) override;
  int GridRowCount() const override;
  std::u16string GridTitle(int row) const override;
  void MarquerPisteEndommagee(int row, const std::u16string& detail) override;
  void SetVerdictPiste(int row, const std::u16string& verdict,
                       const std::u16string& explication) override;
  void SetEtatEnvoi(int row, const std::u16string& etat, bool probleme) override;
  void SetSendButtonEnabled(bool enabled) override;
  void ShowRipPanel(bool shown) override;
  void SetRipStopEnabled(bool enabled) override;
  void ShowSendPanel(bool shown) override;
  void SetSendStopEnabled(bool enabled) override;
  void SetBusyCursor(bool busy) override;
  void MontrerActivite(workflow::Activite activite) override;
  void AnnulerVerification() override { ArreterVerification(); }
  void SetRipProgress(uint32_t track_percent, uint32_t disc_percent) override;
  void SetSendProgress(int position, int maximum) override;
  // The notices above the panels (MainWindowNotices.cpp).
  void SetSendProgressText(const std::u16string& text) override;
  void MontrerIssueEnvoi(const std::u16string& texte, bool complet) override;
  void ShowRetryWait(const catalogue::RetryWait& wait) override;
  void HideRetryWait() override;
  bool ReessaiDemande() override;
  void TerminateApplication() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Building the controls (MainWindowLayout.cpp).
  void CreerComposants();
  QWidget* CreerBandeau();
  void CreerPanneauxSuperposes(QWidget* bandeau);
  QWidget* CreerColonneGauche();
  QWidget* CreerPages();
  QWidget* CreerPagePistes();
  QWidget* CreerPageJaquette();
  void ConnecterEvenements();
  QWidget* CreerBandeauxAvis();
  // A scan, a search or the diagnostics still under way after a moment shows the banner
  // with its stop, before any attempt of its requests has failed (MainWindowNotices.cpp).
  void SuivreAttenteActivite(workflow::Activite activite);
  void MontrerAttenteActivite();
  void CouvrirLesEtapes(QWidget* panel);

  void lister_lecteurs_cd();
  // A second copy started from the same folder asks this one, through the instance
  // lock's channel, to bring the window to the front.
  void EcouterAutresCopies();
  void AmenerAuPremierPlan();
  // The AccurateRip check of a complete rip, asked on a thread of its own; its answer
  // comes back to the window's thread, where it is dropped unless it belongs to the
  // last scan or rip. A new scan or rip, the stop button or the window's end cancels
  // the one under way.
  void DemarrerVerification();
  void ArreterVerification();
  void FormActivate();
  void RunHandler(const std::function<void()>& body);
  // The step buttons: enabled as the workflows last set them, and no activity under way.
  void AppliquerBoutonsEtapes();
  // The question before closing during a rip or a send, or with tracks of the rip
  // still to send; true to close.
  bool FermetureAcceptee();

  // Handlers of the window's own small buttons.
  void btn_vider_pisteClick();
  void Button1Click();
  void Button4Click();
  void Btn_creer_nouvel_albumClick();
  void btn_rapport_ripClick();

  // The cover (MainWindowCover.cpp): the drop on the left column and the search page.
  void traiter_depot_image(const DepotImage& depot);
  CoverBrowser* Navigateur();  // loads and makes the web view the first time
  void Naviguer(const std::u16string& text);
  void RechercherJaquetteAlbum();
  void btn_rechercher_jaquetteClick();
  void JvPageControl1Change(int index);
  void Edit1KeyPress();
  void BitBtn1Click();

  workflow::Dialogs& dialogs_;
  std::filesystem::path executable_;
  workflow::RipperState state_;
  workflow::JournalDuJour journal_;  // the log's copy in rapports/, one file a day
  workflow::InstanceLock instance_lock_;
  std::unique_ptr<QSocketNotifier> autres_copies_;  // watches instance_lock_'s channel
  std::vector<workflow::Lecteur> lecteurs_;  // the listed drives, entry i is combo item i
  catalogue::CancelSignal cancel_;
  std::unique_ptr<catalogue::CancelSignal> verification_cancel_;
  std::thread verification_;
  QtMessagePump pump_;
  TForm_liste_album_freedb* chooser_ = nullptr;

  int handlers_running_ = 0;
  bool close_pending_ = false;
  bool activated_ = false;
  bool busy_cursor_ = false;
  bool rip_button_wanted_ = false;
  bool send_button_wanted_ = false;
  QString waiting_text_;  // the status bar's text of the scan or search under way

  // Top band.
  QComboBox* ComboBoxDrives = nullptr;
  QPushButton* btn_scanner_cd = nullptr;
  QPushButton* btn_rip_cd = nullptr;
  QPushButton* Btn_envoi_piste = nullptr;
  QPushButton* Button4 = nullptr;
  QCheckBox* CheckBox_open_cd = nullptr;
  QWidget* Panel_rip = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QProgressBar* ProgressBar2 = nullptr;
  QPushButton* btn_stop = nullptr;
  QWidget* Panel_envoi_en_cours = nullptr;
  QProgressBar* ProgressBar3 = nullptr;
  QPushButton* btn_stopper_envoi = nullptr;
  // The notices above the panels: a request waiting for its server, a send's outcome.
  NoticeStrip* Panel_attente = nullptr;
  QPushButton* btn_reessayer_attente = nullptr;
  QPushButton* btn_stopper_attente = nullptr;
  bool reessai_demande_ = false;  // "Réessayer maintenant" pressed during the pause
  QTimer* minuteur_attente_ = nullptr;  // the moment before an activity's banner
  bool bandeau_activite_ = false;  // the banner shows an activity's wait, not a retry
  NoticeStrip* Panel_issue_envoi = nullptr;
  // Left column.
  QWidget* Panel2 = nullptr;
  QLineEdit* Edit_nom_album_recherche = nullptr;
  QPushButton* JvSpeedButton1 = nullptr;
  QComboBox* ComboBoxEx_liste_album = nullptr;
  QPushButton* Btn_creer_nouvel_album = nullptr;
  QListWidget* lstCodeBarre = nullptr;
  QLabel* imgCover = nullptr;
  QPushButton* btn_rechercher_jaquette = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button3 = nullptr;
  QPushButton* btn_vider_liste_piste = nullptr;
  // Pages.
  QTabWidget* JvPageControl1 = nullptr;
  QPushButton* btn_vider_piste = nullptr;
  QPushButton* btn_rapport_rip = nullptr;
  QTableWidget* JvStringGrid2 = nullptr;
  QWidget* Panel_log = nullptr;
  QPlainTextEdit* Memo_log = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  std::unique_ptr<CoverBrowser> WebBrowser1;  // null until the search page is first needed
};

}  // namespace qm::window
